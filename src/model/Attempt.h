#pragma once
// The edge where the file layer's and the patch code's exceptions become
// Results: the model's reads and file operations run through Attempt, so the
// views and the command line only ever see an OperationError.

#include "model/core/Result.h"
#include "model/patch/PatchError.h"

#include <type_traits>
#include <utility>

namespace mossgrove {

// Runs `work` and gives back what it returns. A RomError becomes a RomAccess
// error, a PatchError an Input error; both keep their text as it is.
template <class Work>
auto Attempt(Work&& work) -> Result<std::invoke_result_t<Work>> {
    using Value = std::invoke_result_t<Work>;
    try {
        if constexpr (std::is_void_v<Value>) {
            std::forward<Work>(work)();
            return {};
        } else {
            return std::forward<Work>(work)();
        }
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    } catch (const patch::PatchError& error) {
        return OperationError::BadInput(error.message());
    }
}

}  // namespace mossgrove
