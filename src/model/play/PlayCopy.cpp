/*
 * Builds and writes the ROM an emulator plays. BuildPlaySlot turns the document's map and panel
 * into level 1's map and header. BuildPlayImage reads the whole open ROM into memory, overwrites
 * that slot and fixes the cartridge checksums. PlayCopyPath and WritePlayCopy name the copy and
 * write it in one step. Failures come back as Result errors: a RomError from the read and a
 * PatchError from the write are caught and turned into an OperationError.
 */
#include "model/play/PlayCopy.h"

#include "model/EditorModel.h"
#include "model/patch/AtomicFile.h"
#include "model/patch/CartridgeChecksums.h"
#include "model/patch/PatchError.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <span>

namespace mossgrove::play {

Result<PlaySlot> BuildPlaySlot(const LevelDocument& document) {
    // The panel's fields are parsed over the document's stored header, and a field that cannot be
    // read ends the build with HeaderFromPanel's own error.
    const auto built = HeaderFromPanel(document.Panel(), document.Header());
    if (!built.ok()) return built.error();
    return PlaySlot{document.Map(), built.value()};
}

Result<QByteArray> BuildPlayImage(const EditorModel& model) {
    const auto built = BuildPlaySlot(model.Document());
    if (!built.ok()) return built.error();
    const PlaySlot& slot = built.value();

    const RomFile& rom = model.Session().File();
    QByteArray image;
    try {
        const std::uint64_t size = rom.Size();
        image.resize(static_cast<qsizetype>(size));
        rom.ReadBytes(0, std::span(reinterpret_cast<std::uint8_t*>(image.data()), static_cast<std::size_t>(size)));
    } catch (const RomError& error) {
        return OperationError::FromRom(error);
    }

    const EditorState& state = model.State();
    const RomOffset mapOffset = LevelMapOffset(state.levelMapBase, kPlaySlot);
    const RomOffset headerOffset = LevelHeaderOffset(state.levelHeaderBase, kPlaySlot);
    // An opened ROM always holds both tables; a shorter one would be a changed file.
    if (mapOffset + kLevelMapSize > static_cast<std::uint64_t>(image.size()) ||
        headerOffset + kLevelHeaderSize > static_cast<std::uint64_t>(image.size()) ||
        image.size() < patch::kCartridgeHeaderEnd)
        return OperationError{OperationError::Kind::RomAccess,
                              QStringLiteral("The file is too short to hold level %1.").arg(kPlaySlot)};
    // The bounds check above keeps both copies inside the image, and FixChecksums runs after them
    // so the checksums take in the new slot's bytes.
    std::copy(slot.map.begin(), slot.map.end(), image.begin() + mapOffset);
    std::copy(slot.header.bytes.begin(), slot.header.bytes.end(), image.begin() + headerOffset);
    patch::FixChecksums(image);
    return image;
}

QString PlayCopyPath(const QString& folder, const QString& romPath) {
    const QFileInfo rom(romPath);
    QString base = rom.completeBaseName();
    // A name with nothing before its last dot, such as ".gb", gets "rom". A name with no suffix
    // gets "gb". For example, "/roms/game.v2.gb" gives "game.v2-play.gb".
    if (base.isEmpty()) base = QStringLiteral("rom");
    const QString suffix = rom.suffix().isEmpty() ? QStringLiteral("gb") : rom.suffix();
    return QDir(folder).filePath(QStringLiteral("%1-play.%2").arg(base, suffix));
}

Result<QString> WritePlayCopy(const QByteArray& image, const QString& folder, const QString& romPath) {
    const QString path = PlayCopyPath(folder, romPath);
    // mkpath also succeeds when the folder already exists, so this refuses only a folder that
    // cannot be made.
    if (!QDir().mkpath(folder))
        return OperationError{OperationError::Kind::Refused,
                              QStringLiteral("Mossgrove could not make the folder %1 for the copy to play.")
                                  .arg(QDir::toNativeSeparators(folder))};
    try {
        patch::WriteFileAtomically(path, image);
    } catch (const patch::PatchError& error) {
        return OperationError{OperationError::Kind::Refused, error.message()};
    }
    return path;
}

}  // namespace mossgrove::play
