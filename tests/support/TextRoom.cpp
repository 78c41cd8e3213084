/*
 * Each check measures a widget's text with the widget's own font metrics and its style's content
 * rectangle, then appends a line to a shared list when the text needs more room than it has.
 * CutTexts collects root and all its child widgets and activates their layouts first. It sends
 * each widget through Widget to the check for its type: labels, buttons, combo boxes, line edits
 * and item views. Menus are reached only through a menu bar and are walked down their submenus.
 * Repeated lines are removed before the list is returned.
 */
#include "support/TextRoom.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QRegularExpression>
#include <QTreeView>

#include <algorithm>
#include <functional>

namespace mossgrove::test {

namespace {

// A widget with no object name is reported by its class name, so an unnamed QLabel shows as
// "QLabel".
QString Name(const QObject* object) {
    const QString name = object->objectName();
    return name.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : name;
}

// Builds one report line, for example: OkButton: "Save" needs 40x12 pixels, has 30x12.
QString Cut(const QObject* where, const QString& text, QSize needed, QSize has) {
    return QStringLiteral("%1: \"%2\" needs %3x%4 pixels, has %5x%6")
        .arg(Name(where), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(has.width())
        .arg(has.height());
}

// Both sides must fit. A text that is too tall but narrow enough still counts as cut.
bool Fits(QSize needed, QSize has) { return needed.width() <= has.width() && needed.height() <= has.height(); }

// A caption as shown: "&" marks a mnemonic and takes no room.
QString Shown(QString text) {
    // A doubled "&" stands for a literal ampersand. It is parked as a placeholder so that the next
    // step, which drops every lone mnemonic "&", leaves it alone. "Save && &Quit" ends up as "Save
    // & Quit".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

QSize TextSize(const QFontMetrics& metrics, const QString& text) {
    // TextShowMnemonic makes the metrics skip mnemonic ampersands, so the raw caption can be
    // passed in as it is.
    return metrics.size(Qt::TextShowMnemonic, text);
}

void Label(const QLabel* label, QStringList& cut) {
    const QString text = label->text();
    // An empty label has nothing to cut. A label whose tooltip repeats its whole text is let
    // through even when it is elided.
    if (text.isEmpty() || label->toolTip() == text) return;
    // The margin is removed on all four sides, leaving the area the text itself is drawn in.
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    QSize needed;
    if (label->wordWrap()) {
        // Wrapped where it can be; a word longer than the line still sticks out.
        needed = QSize(0, label->heightForWidth(label->width()));
        // The label's current text is split on runs of whitespace. The widest single word sets the
        // needed width, because wrapping cannot break it.
        for (const QString& word : label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            needed.setWidth(std::max(needed.width(), label->fontMetrics().horizontalAdvance(word)));
        // heightForWidth gives the whole label's height, frame and margins included. Subtracting
        // what lies outside the text area turns it into a text height that can be compared with
        // room.
        needed.setHeight(needed.height() - (label->height() - room.height()));
    } else if (Qt::mightBeRichText(text)) {
        // Rich text is laid out in a document with no margin and the label's font. Its natural
        // size is the room it needs.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        needed = document.size().toSize();
    } else {
        // Follows QLabel's rule for a negative indent: with a frame, half the width of an "x" is
        // taken; without one, nothing. For example, a framed label in a font where "x" is 6 pixels
        // wide needs 3 extra pixels.
        const int indent = label->indent() >= 0 ? label->indent()
                           : label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                                                     : 0;
        needed = TextSize(label->fontMetrics(), text) + QSize(indent, 0);
    }
    if (!Fits(needed, room.size())) cut << Cut(label, text, needed, room.size());
}

void Button(const QAbstractButton* button, QStringList& cut) {
    const QString text = Shown(button->text());
    if (text.isEmpty() || button->toolTip() == text) return;
    QRect room;
    // Check boxes, radio buttons and push buttons each get their content rectangle from their own
    // style element. Any other button kind is not measured.
    if (auto* check = qobject_cast<const QCheckBox*>(button)) {
        QStyleOptionButton option;
        option.initFrom(check);
        option.rect = check->rect();
        room = check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    } else if (auto* radio = qobject_cast<const QRadioButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.rect = radio->rect();
        room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    } else if (auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        option.initFrom(push);
        option.rect = push->rect();
        room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        // A push button's icon takes its icon width plus a 4-pixel gap away from the text's room.
        if (!push->icon().isNull()) room.setWidth(room.width() - push->iconSize().width() - 4);
    } else {
        return;
    }
    // The raw caption is measured, and the mnemonic flag in TextSize discounts its "&"s. The
    // stripped caption is used only for the tooltip test and the report.
    const QSize needed = TextSize(button->fontMetrics(), button->text());
    if (!Fits(needed, room.size())) cut << Cut(button, text, needed, room.size());
}

void Combo(const QComboBox* combo, QStringList& cut) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.rect = combo->rect();
    option.editable = combo->isEditable();
    option.frame = combo->hasFrame();
    // The room is the edit field's rectangle, without the drop-down arrow.
    const QRect room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    // Any item can be the one shown.
    for (int i = 0; i < combo->count(); ++i) {
        const QString text = combo->itemText(i);
        QSize needed = combo->fontMetrics().size(Qt::TextSingleLine, text);
        // An item with an icon needs the icon width plus a 4-pixel gap more.
        if (!combo->itemIcon(i).isNull()) needed.rwidth() += combo->iconSize().width() + 4;
        if (!Fits(needed, room.size())) cut << Cut(combo, text, needed, room.size());
    }
}

void LineEdit(const QLineEdit* edit, QStringList& cut) {
    const QString text = edit->text();
    if (text.isEmpty() || edit->toolTip() == text) return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    // The frame width goes into the option so that the style subtracts it from the contents
    // rectangle, as it does when painting.
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels between its frame and the text.
    const QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                           .marginsRemoved(margins)
                           .adjusted(2, 0, -2, 0);
    // One line is needed: the text's full advance, at one font height.
    const QSize needed(edit->fontMetrics().horizontalAdvance(text), edit->fontMetrics().height());
    if (!Fits(needed, room.size())) cut << Cut(edit, text, needed, room.size());
}

void ItemView(const QAbstractItemView* view, QStringList& cut) {
    const QAbstractItemModel* model = view->model();
    if (!model) return;
    const auto* tree = qobject_cast<const QTreeView*>(view);
    const auto* list = qobject_cast<const QListView*>(view);
    // Only views that have a "wordWrap" property can wrap. For the others the property reads
    // false.
    const bool wraps = view->property("wordWrap").toBool();
    const QFontMetrics metrics = view->fontMetrics();
    const QStyle* style = view->style();
    // The space the default delegate keeps round a cell's text and beside its icon.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    // Walks the rows under parent, then descends into each row whose first column has children. A
    // tree descends only into expanded rows; other views always descend.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            for (int column = 0; column < model->columnCount(parent); ++column) {
                const QModelIndex index = model->index(row, column, parent);
                if (tree && tree->isColumnHidden(column)) continue;
                const QString text = index.data(Qt::DisplayRole).toString();
                const QRect rect = view->visualRect(index);
                // Cells with no text are skipped, and so are cells the view gives no rectangle.
                if (text.isEmpty() || rect.isEmpty()) continue;
                int width = rect.width() - 2 * margin;
                int height = rect.height();
                if (!index.data(Qt::DecorationRole).isNull()) {
                    // With no icon size set on the view, the style's small icon size is assumed
                    // for both sides.
                    const QSize icon = view->iconSize().isValid()
                                           ? view->iconSize()
                                           : QSize(style->pixelMetric(QStyle::PM_SmallIconSize), style->pixelMetric(QStyle::PM_SmallIconSize));
                    // Beside the text, or above it in a list of icons.
                    if (list && list->viewMode() == QListView::IconMode)
                        height -= icon.height();
                    else
                        width -= icon.width() + 2 * margin;
                }
                QSize needed = metrics.size(Qt::TextSingleLine, text);
                if (wraps && needed.width() > width)
                    needed = metrics.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20), Qt::TextWordWrap, text).size();
                if (!Fits(needed, QSize(width, height))) cut << Cut(view, text, needed, QSize(width, height));
            }
            const QModelIndex first = model->index(row, 0, parent);
            if (model->hasChildren(first) && (!tree || tree->isExpanded(first))) walk(first);
        }
    };
    walk(view->rootIndex());
}

// The room a menu of `menu`'s font and style keeps round a plain item's text, at left and right together.
int PlainItemPadding(const QMenu* menu) {
    // A throwaway menu with the same font and style. Its one action's geometry shows how much a
    // plain item adds around its text.
    QMenu probe;
    probe.setFont(menu->font());
    probe.setStyle(menu->style());
    // Long enough that no least width of a menu counts.
    const QString text(40, QLatin1Char('X'));
    QAction* plain = probe.addAction(text);
    // Item width minus text width gives the padding, at left and right together.
    return probe.actionGeometry(plain).width() - QFontMetrics(menu->font()).horizontalAdvance(text);
}

void Menu(QMenu* menu, QStringList& cut) {
    // An item's text, then a gap of at least half an "M", then the shortcut
    // column (as wide as the widest shortcut), with the room kept round a
    // plain item: all within the width the menu gives its items.
    const QFontMetrics metrics(menu->font());
    int shortcuts = 0;
    // The shortcut column is as wide as the widest shortcut of any action, hidden ones included.
    for (QAction* action : menu->actions())
        shortcuts = std::max(shortcuts, metrics.horizontalAdvance(action->shortcut().toString(QKeySequence::NativeText)));
    const int padding = PlainItemPadding(menu);
    for (QAction* action : menu->actions()) {
        // Separators and hidden actions are skipped before recursion, so a hidden action's submenu
        // is not measured.
        if (action->isSeparator() || !action->isVisible()) continue;
        if (action->menu()) Menu(action->menu(), cut);
        const QString shortcut = action->shortcut().toString(QKeySequence::NativeText);
        // Only an item with a shortcut can run into one. Items without one are not measured,
        // though their submenus already were.
        if (shortcut.isEmpty()) continue;
        const QSize text = TextSize(metrics, action->text());
        // Needed width = padding + text + half an "M" + shortcut column. For example, with 20, 60,
        // 5 and 45, an item needs 130 pixels.
        const QSize needed(padding + text.width() + metrics.horizontalAdvance(QLatin1Char('M')) / 2 + shortcuts,
                           text.height());
        const QRect has = menu->actionGeometry(action);
        // The report joins the shown item text and its shortcut, so the line names the entry as
        // the user reads it.
        if (!Fits(needed, has.size()))
            cut << Cut(menu, Shown(action->text()) + QLatin1Char(' ') + shortcut, needed, has.size());
    }
}

void Widget(QWidget* widget, QStringList& cut) {
    // The first matching type wins. Header views are excluded even though they are item views.
    if (auto* label = qobject_cast<QLabel*>(widget)) Label(label, cut);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget)) Button(button, cut);
    else if (auto* combo = qobject_cast<QComboBox*>(widget)) Combo(combo, cut);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget)) LineEdit(edit, cut);
    else if (qobject_cast<QHeaderView*>(widget)) return;
    else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) ItemView(view, cut);
}

}  // namespace

QStringList CutTexts(QWidget* root) {
    QStringList cut;
    QList<QWidget*> widgets{root};
    widgets += root->findChildren<QWidget*>();
    // As the next paint would see them: layouts that wait for the event loop are applied now.
    for (QWidget* widget : widgets)
        if (widget->layout()) widget->layout()->activate();
    for (QWidget* widget : widgets) {
        // A menu bar is not measured itself. Its menus are walked whether the bar is visible or
        // not.
        if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* action : bar->actions())
                if (action->menu()) Menu(action->menu(), cut);
            continue;
        }
        // A widget the window shows; a combo box's own line edit and list belong to the combo box.
        if (!widget->isVisible() || widget->isWindow() != (widget == root)) continue;
        // A combo box's child widgets are left to Combo, which already measures every item.
        if (qobject_cast<QComboBox*>(widget->parentWidget())) continue;
        Widget(widget, cut);
    }
    // The same cut can be reached more than once, for example two items with equal text in one
    // combo box. Each line appears only once.
    cut.removeDuplicates();
    return cut;
}

}  // namespace mossgrove::test
