#pragma once
// The views around the level that the window composes (tile selector, canvas,
// level panel), built on one harness's model in the window's order and left
// as its start-up leaves them: the model reset and the sprites drawn.

#include "support/ViewTestSupport.h"

#include "views/canvas/LevelCanvas.h"
#include "views/canvas/TileSelector.h"
#include "views/level/LevelPanel.h"
#include "views/widgets/FieldErrorPresenter.h"

#include <QCheckBox>

namespace mossgrove::test {

struct LevelViews {
    LevelViews()
        : tiles(*h.model, h, h.client.get()),
          canvas(*h.model, h, h.client.get()),
          fieldErrors(h, [this](PanelField field) { return level.FieldWidget(field); }),
          level(*h.model, h, fieldErrors, h.client.get()) {
        h.model->Reset();
        canvas.DrawSprites->setChecked(true);  // runs DisplayLevel, like a click
    }

    ViewHarness h;
    TileSelector tiles;
    LevelCanvas canvas;
    FieldErrorPresenter fieldErrors;
    LevelPanel level;
};

}  // namespace mossgrove::test
