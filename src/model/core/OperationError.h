#pragma once
// Why an editor operation did not happen, in words for the user. Operations
// return it instead of showing anything; the window decides how to show it.

#include "model/core/RomFile.h"

#include <QString>
#include <optional>

namespace mossgrove {

struct OperationError {
    enum class Kind {
        RomAccess,  // a read or write of the ROM file failed
        Backup,     // the backup before the first write could not be made; nothing was written
        Refused,    // the operation was refused on purpose (for example bytes changed by another program)
        Declined,   // the user answered a question with No; nothing was written
        Input,      // what the user gave cannot be used (a field, a file's contents); nothing was written
    };
    OperationError() = default;
    OperationError(Kind kind, QString message, std::optional<int> field = std::nullopt)
        : kind(kind), message(std::move(message)), field(field) {}

    Kind kind = Kind::RomAccess;
    QString message;
    // The input field to correct, as the form that gave the input numbers its
    // fields (the header panel: PanelField); none when no field is at fault.
    std::optional<int> field;

    bool operator==(const OperationError&) const = default;

    // What the user gave (a file's contents, a text) cannot be used; `message` says why.
    static OperationError BadInput(QString message) { return {Kind::Input, std::move(message)}; }
    static OperationError FromRom(const RomError& error) {
        return {Kind::RomAccess, QString::fromStdString(error.what())};
    }
};

}  // namespace mossgrove
