#pragma once
// The canvas helpers for suites that drive the whole window: a recorder of the
// status line at the moment each activity log entry is written.

#include "support/TestSupport.h"
#include "views/canvas/CanvasTestSupport.h"

#include <QPlainTextEdit>
#include <optional>
#include <utility>
#include <vector>

namespace mossgrove::test {

// Records the status line each time the activity log grows.
class LogWatcher {
public:
    explicit LogWatcher(MainEditor& editor) : editor_(editor) {
        auto* log = editor.findChild<QPlainTextEdit*>(QStringLiteral("Debugger"));
        QTEST_ASSERT(log);
        start_ = editor.ActivityLog().size();
        QObject::connect(log, &QPlainTextEdit::textChanged, &context_,
                         [this, log] { seen_.push_back({log->toPlainText().trimmed(), editor_.Status()}); });
    }

    // The entries appended since construction.
    QString NewEntries() const { return editor_.ActivityLog().mid(start_); }

    // The status line when `entry` had just been appended (searching after the previous
    // StatusAt's entry, so repeated entries are found in order).
    std::optional<QString> StatusAt(const QString& entry) {
        for (; next_ < seen_.size(); ++next_)
            if (seen_[next_].first.endsWith(entry.trimmed())) return seen_[next_++].second;
        return std::nullopt;
    }

private:
    MainEditor& editor_;
    QObject context_;
    qsizetype start_ = 0;
    std::vector<std::pair<QString, QString>> seen_;
    std::size_t next_ = 0;
};

}  // namespace mossgrove::test
