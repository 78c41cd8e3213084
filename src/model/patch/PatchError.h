#pragma once
// The one error type of the patch code: its text is shown to the user as it is.

#include <QString>

#include <stdexcept>

namespace mossgrove::patch {

class PatchError : public std::runtime_error {
public:
    explicit PatchError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

}  // namespace mossgrove::patch
