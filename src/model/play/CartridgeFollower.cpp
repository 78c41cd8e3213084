/*
 * Copies writes made to the ROM file into a running cartridge, through the WriteByte callback
 * passed to Follow. cartridgeSlot_ tracks what level 1's slot in the cartridge holds. Follow seeds
 * it from the editor, and FollowWrite updates it with the bytes a file write put there.
 * SyncLevelSlot then writes only the slot bytes where the editor's level differs. The constructor
 * connects FollowWrite to each file write, and SyncLevelSlot to the end of a write and to document
 * changes, so the editor's level is laid back over the slot after the file changes it.
 */
#include "model/play/CartridgeFollower.h"

#include "model/EditorModel.h"
#include "model/play/PlayCopy.h"

namespace mossgrove::play {

CartridgeFollower::CartridgeFollower(EditorModel& model, QObject* parent) : QObject(parent), model_(model) {
    const RomSession& session = model_.Session();
    connect(&session, &RomSession::written, this, &CartridgeFollower::FollowWrite);
    connect(&session, &RomSession::writeFinished, this, &CartridgeFollower::SyncLevelSlot);
    connect(&session, &RomSession::closed, this, &CartridgeFollower::Stop);
    const LevelDocument& document = model_.Document();
    connect(&document, &LevelDocument::cellsChanged, this, &CartridgeFollower::SyncLevelSlot);
    connect(&document, &LevelDocument::blanked, this, &CartridgeFollower::SyncLevelSlot);
    connect(&document, &LevelDocument::levelReplaced, this, &CartridgeFollower::SyncLevelSlot);
    connect(&document, &LevelDocument::restored, this, &CartridgeFollower::SyncLevelSlot);
    connect(&document, &LevelDocument::panelChanged, this, &CartridgeFollower::SyncLevelSlot);
}

void CartridgeFollower::Follow(WriteByte write) {
    write_ = std::move(write);
    // The result is ignored. When the panel cannot be read, the header part of the mirror keeps
    // its earlier bytes.
    EditorSlot(cartridgeSlot_);
    written_ = refused_ = 0;
}

void CartridgeFollower::Stop() { write_ = nullptr; }

bool CartridgeFollower::EditorSlot(Slot& slot) const {
    const LevelDocument& document = model_.Document();
    // Slot layout: the map bytes first, then the header starting at index kLevelMapSize.
    std::copy(document.Map().begin(), document.Map().end(), slot.begin());
    const auto built = BuildPlaySlot(document);
    if (!built.ok()) return false;
    std::copy(built->header.bytes.begin(), built->header.bytes.end(), slot.begin() + kLevelMapSize);
    return true;
}

RomOffset CartridgeFollower::SlotOffset(std::size_t i) const {
    const EditorState& state = model_.State();
    // Example: i equal to kLevelMapSize maps to the first byte of the play slot's header.
    return i < kLevelMapSize ? LevelMapOffset(state.levelMapBase, kPlaySlot) + i
                             : LevelHeaderOffset(state.levelHeaderBase, kPlaySlot) + (i - kLevelMapSize);
}

void CartridgeFollower::Write(RomOffset offset, std::uint8_t value) {
    if (write_(offset, value))
        ++written_;
    else
        ++refused_;
}

void CartridgeFollower::FollowWrite(RomOffset first, std::size_t size) {
    if (!IsFollowing()) return;
    std::vector<std::uint8_t> bytes;
    try {
        // Reads back what the file now holds, so the cartridge receives exactly the bytes on disk.
        bytes = model_.Session().ReadBytes(first, size);
    } catch (const RomError&) {
        return;  // the file just took these bytes; a failed read back leaves the cartridge as it is
    }
    for (std::size_t k = 0; k < bytes.size(); ++k) Write(first + k, bytes[k]);
    // What now lies in the slot; SyncLevelSlot puts the editor's level back over it.
    for (std::size_t i = 0; i < kSlotSize; ++i) {
        const RomOffset at = SlotOffset(i);
        // Only the slot bytes inside the written range update the mirror; the rest keep what the
        // cartridge already had.
        if (at >= first && at < first + bytes.size()) cartridgeSlot_[i] = bytes[at - first];
    }
}

void CartridgeFollower::SyncLevelSlot() {
    if (!IsFollowing()) return;
    // Starting from the mirror means an unreadable header compares equal to the cartridge and is
    // not written.
    Slot wanted = cartridgeSlot_;
    EditorSlot(wanted);
    for (std::size_t i = 0; i < kSlotSize; ++i) {
        if (wanted[i] == cartridgeSlot_[i]) continue;
        Write(SlotOffset(i), wanted[i]);
        cartridgeSlot_[i] = wanted[i];
    }
}

}  // namespace mossgrove::play
