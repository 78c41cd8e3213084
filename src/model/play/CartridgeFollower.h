#pragma once
// Keeps a running cartridge in step with the editor while it is played: every
// write into the ROM file is written to the same bytes of the cartridge, and
// level 1's slot holds the level as the editor shows it (map and panel). The
// game sees the new bytes the next time it reads them; nothing is restarted.

#include "model/core/RomLayout.h"
#include "model/level/LevelRecords.h"

#include <QObject>
#include <array>
#include <functional>

namespace mossgrove {

class EditorModel;

namespace play {

class CartridgeFollower : public QObject {
    Q_OBJECT
public:
    // Writes one byte of the running cartridge at a file offset; false when it could not.
    using WriteByte = std::function<bool(RomOffset offset, std::uint8_t value)>;

    explicit CartridgeFollower(EditorModel& model, QObject* parent = nullptr);

    // Follows from now on into a cartridge made by BuildPlayImage from the editor as it is now.
    void Follow(WriteByte write);
    // Stops following; closing the ROM does this too.
    void Stop();
    bool IsFollowing() const { return static_cast<bool>(write_); }

    // Writes the bytes of level 1's slot that differ from the editor's level. A
    // panel field that cannot be read leaves the header as it is.
    void SyncLevelSlot();

    // Bytes written into the cartridge so far, and how many of them it refused.
    int BytesWritten() const { return written_; }
    int BytesRefused() const { return refused_; }

private:
    static constexpr std::size_t kSlotSize = kLevelMapSize + kLevelHeaderSize;
    using Slot = std::array<std::uint8_t, kSlotSize>;

    // The slot as the editor shows it; false when the panel cannot be read (then only the map is filled).
    bool EditorSlot(Slot& slot) const;
    // The file offset of slot byte i.
    RomOffset SlotOffset(std::size_t i) const;
    void FollowWrite(RomOffset first, std::size_t size);
    void Write(RomOffset offset, std::uint8_t value);

    EditorModel& model_;
    WriteByte write_;
    // What the cartridge's slot holds now.
    Slot cartridgeSlot_{};
    int written_ = 0;
    int refused_ = 0;
};

}  // namespace play
}  // namespace mossgrove
