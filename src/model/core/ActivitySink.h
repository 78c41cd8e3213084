#pragma once
// Where the model's progress texts go: the status line and the activity log.
// The window implements it; tests and the command line may record or drop them.

#include <QString>

namespace mossgrove {

class ActivitySink {
public:
    virtual ~ActivitySink() = default;
    virtual void SetStatus(const QString& text) = 0;
    virtual void AppendLog(const QString& text) = 0;
};

// Drops every text.
class SilentActivity final : public ActivitySink {
public:
    void SetStatus(const QString&) override {}
    void AppendLog(const QString&) override {}
};

}  // namespace mossgrove
