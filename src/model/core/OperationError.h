#pragma once
// Why an editor operation did not happen, in words for the user. Operations
// return it instead of showing anything; the window decides how to show it.

#include "model/core/RomFile.h"

#include <QString>

namespace mossgrove {

struct OperationError {
    enum class Kind {
        RomAccess,  // a read or write of the ROM file failed
        Backup,     // the backup before the first write could not be made; nothing was written
        Refused,    // the operation was refused on purpose (for example bytes changed by another program)
        Declined,   // the user answered a question with No; nothing was written
    };
    Kind kind = Kind::RomAccess;
    QString message;

    static OperationError FromRom(const RomError& error) {
        return {Kind::RomAccess, QString::fromStdString(error.what())};
    }
};

}  // namespace mossgrove
