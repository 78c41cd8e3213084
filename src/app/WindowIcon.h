#pragma once
// The window icon, compiled in as a 256x256 PNG. Decoding it costs several
// milliseconds that the first paint does not need (the offscreen and Wayland
// platforms never ask for it), so the picture is decoded the first time anyone
// asks the icon for pixels; its size is known without decoding.

#include <QIcon>

namespace mossgrove {

inline constexpr QSize kWindowIconSize(256, 256);

QIcon WindowIcon();

}  // namespace mossgrove
