#pragma once
// How the header panel's fields map to a level's 14 header bytes and back.
// Plain data: the panel copies its widgets into PanelValues and out of them,
// and every rule about codes, numbers and rejected input lives here.

#include "model/core/Result.h"
#include "model/level/LevelRecords.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace mossgrove {

// Codes the game uses in the header.
inline constexpr std::uint8_t kFlagOn = 128;        // BallFlag / SnoopyFlag / PowerUpFlag: present
inline constexpr std::uint8_t kFlagOff = 0;         // absent
inline constexpr std::uint8_t kBallFlagThird = 96;  // the "No balls" box shown grey
inline constexpr std::uint8_t kOneBall = 0;
inline constexpr std::uint8_t kTwoBalls = 96;
inline constexpr std::uint8_t kPowerUpPower = 0;
inline constexpr std::uint8_t kPowerUpFreezer = 1;
inline constexpr std::uint8_t kNoSetting = 255;

enum class BoxState { Clear, Ticked, Grey };

// The fields a write can reject, in the order the header is built from them.
enum class PanelField {
    BallXSetting,
    BallYSetting,
    NoOfBalls,
    Ball2XSetting,
    Ball2YSetting,
    PowerUpX,
    PowerUpY,
    SnoopyXPos,
    SnoopyYPos,
    InLevelMusic,
    Combo2,
};
inline constexpr int kPanelFieldCount = 11;

// The name the user knows a field by, taken from the labels beside it ("Ball 1's start X").
std::string_view FieldName(PanelField field);

// Everything the header panel shows.
struct PanelValues {
    std::string ballX, ballY, ball2X, ball2Y, powerUpX, powerUpY, snoopyX, snoopyY, music;
    // Code of the selected list item; nullopt while nothing is selected.
    std::optional<std::uint8_t> noOfBalls;
    std::optional<std::uint8_t> powerUpType;
    BoxState ballSkip = BoxState::Clear;
    BoxState snoopyFl = BoxState::Clear;
    BoxState pwrUpOff = BoxState::Clear;
    bool headerIsNull = false;

    bool operator==(const PanelValues&) const = default;
};

// The panel after reading `header`. BallFlag codes other than 128, 96 and 0
// leave the "No balls" box as it was, so its state before the read is needed.
PanelValues PanelFromHeader(const LevelHeader& header, BoxState ballSkipBefore);

// Reading a text box as a header byte. The text, with surrounding ASCII
// whitespace removed, must be one or more decimal digits, optionally followed
// by a point and one or more digits ("12", "007", "2.5"). Nothing else is a
// number: no sign ("+5", "-1"), exponent ("1e3"), hex ("0x10"), comma,
// inner space, or bare point ("5.", ".5"). The value is rounded exactly, half
// to even ("2.5" is 2, "3.5" is 4, "254.5" is 254), and must then lie in
// 0..255. Length is not limited: leading zeros and fraction digits of any
// count are read exactly, so a long text fails only for what it says.
enum class ByteTextError { None, Empty, NotANumber, OutOfRange };

struct ByteText {
    ByteTextError error = ByteTextError::None;
    std::uint8_t value = 0;  // valid only without an error

    bool ok() const { return error == ByteTextError::None; }
};

ByteText ParseByteText(std::string_view text);

// A field the header cannot be built from: an Input error with the field and
// one sentence for the error box that names it.
OperationError FieldRejected(PanelField field, const QString& message);
// The field an error asks the user to correct, when it names one.
std::optional<PanelField> RejectedField(const OperationError& error);

// The header the panel describes, or the first field (in build order) that
// cannot be read. With "Header is null" ticked it is fourteen 255s and no
// other field is looked at. A grey "No Snoopy" or "No powerup" box keeps that
// flag of `previous`.
Result<LevelHeader> HeaderFromPanel(const PanelValues& panel, const LevelHeader& previous);

}  // namespace mossgrove
