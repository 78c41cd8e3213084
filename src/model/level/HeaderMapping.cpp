/*
 * Translates between the header panel's values and a level's header bytes. PanelFromHeader writes
 * each position byte as decimal text and maps the flag and list codes to box and list states.
 * HeaderFromPanel goes the other way: it starts from the previous header, writes the fields in the
 * fixed order of kBuildSteps, and stops at the first field it cannot read, returning an Input
 * error that carries that field's number. RejectedField later turns that number back into the
 * field. The flags from the three boxes are written last.
 */
#include "model/level/HeaderMapping.h"

#include <algorithm>

namespace mossgrove {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Empty text counts as all digits here, so each caller checks for emptiness before relying on
// this.
bool AllDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), IsDigit); }

// Prints the byte as a number from 0 to 255.
std::string Decimal(std::uint8_t value) { return std::to_string(static_cast<unsigned>(value)); }

// Two-state boxes: clear means the thing is present.
BoxState PresenceBox(std::uint8_t flag) { return flag == kFlagOn ? BoxState::Clear : BoxState::Ticked; }

// Each step sets exactly one of `text` and `code`. HeaderFromPanel checks `text` first and treats
// the step as a list otherwise.
struct BuildStep {
    PanelField field;
    HeaderField target;
    std::string PanelValues::*text;                  // a text box, or
    std::optional<std::uint8_t> PanelValues::*code;  // a list
};

// The header is built field by field in this order; the first failure is reported.
constexpr BuildStep kBuildSteps[] = {
    {PanelField::BallXSetting, Ball1X, &PanelValues::ballX, nullptr},
    {PanelField::BallYSetting, Ball1Y, &PanelValues::ballY, nullptr},
    {PanelField::NoOfBalls, BallCount, nullptr, &PanelValues::noOfBalls},
    {PanelField::Ball2XSetting, Ball2X, &PanelValues::ball2X, nullptr},
    {PanelField::Ball2YSetting, Ball2Y, &PanelValues::ball2Y, nullptr},
    {PanelField::PowerUpX, PowerUpX, &PanelValues::powerUpX, nullptr},
    {PanelField::PowerUpY, PowerUpY, &PanelValues::powerUpY, nullptr},
    {PanelField::SnoopyXPos, SnoopyX, &PanelValues::snoopyX, nullptr},
    {PanelField::SnoopyYPos, SnoopyY, &PanelValues::snoopyY, nullptr},
    {PanelField::InLevelMusic, Music, &PanelValues::music, nullptr},
    {PanelField::Combo2, PowerUpType, nullptr, &PanelValues::powerUpType},
};

}  // namespace

// The empty view is returned only for a value outside the enum.
std::string_view FieldName(PanelField field) {
    switch (field) {
    case PanelField::BallXSetting: return "Ball 1's start X";
    case PanelField::BallYSetting: return "Ball 1's start Y";
    case PanelField::NoOfBalls: return "Number of balls";
    case PanelField::Ball2XSetting: return "Ball 2's start X";
    case PanelField::Ball2YSetting: return "Ball 2's start Y";
    case PanelField::PowerUpX: return "Powerup's location X";
    case PanelField::PowerUpY: return "Powerup's location Y";
    case PanelField::SnoopyXPos: return "Snoopy's start X";
    case PanelField::SnoopyYPos: return "Snoopy's start Y";
    case PanelField::InLevelMusic: return "In-level music";
    case PanelField::Combo2: return "Level's powerup";
    }
    return {};
}

PanelValues PanelFromHeader(const LevelHeader& header, BoxState ballSkipBefore) {
    PanelValues panel;
    panel.headerIsNull = header.IsNull();
    panel.ballX = Decimal(header[Ball1X]);
    panel.ballY = Decimal(header[Ball1Y]);
    panel.ball2X = Decimal(header[Ball2X]);
    panel.ball2Y = Decimal(header[Ball2Y]);
    panel.powerUpX = Decimal(header[PowerUpX]);
    panel.powerUpY = Decimal(header[PowerUpY]);
    panel.snoopyX = Decimal(header[SnoopyX]);
    panel.snoopyY = Decimal(header[SnoopyY]);
    panel.music = Decimal(header[Music]);

    // Example: a null header has 255 here, which leaves the box as ballSkipBefore.
    switch (header[BallFlag]) {
    case kFlagOn: panel.ballSkip = BoxState::Clear; break;
    case kBallFlagThird: panel.ballSkip = BoxState::Grey; break;
    case kFlagOff: panel.ballSkip = BoxState::Ticked; break;
    default: panel.ballSkip = ballSkipBefore; break;  // the box has no state for other codes
    }
    panel.snoopyFl = PresenceBox(header[SnoopyFlag]);
    panel.pwrUpOff = PresenceBox(header[PowerUpFlag]);

    const std::uint8_t type = header[PowerUpType];
    // Types 0 and 1 are kept and any other type shows as no setting (255). For the ball count, 0
    // and 255 are kept and any other byte shows as two balls, so a count such as 50 would be
    // written back as 96.
    panel.powerUpType = type == kPowerUpPower || type == kPowerUpFreezer ? type : kNoSetting;
    const std::uint8_t count = header[BallCount];
    panel.noOfBalls = count == kOneBall || count == kNoSetting ? count : kTwoBalls;
    return panel;
}

ByteText ParseByteText(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\v\f\r";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {ByteTextError::Empty};
    // Cuts the trailing whitespace too. The find_last_not_of result cannot be npos, because a
    // non-space character was found above.
    text = text.substr(first, text.find_last_not_of(kSpace) - first + 1);

    const std::size_t point = text.find('.');
    // With no point, substr(0, npos) keeps the whole text as the integer part.
    std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || !AllDigits(whole)) return {ByteTextError::NotANumber};
    // A point needs digits on both sides, so "5." and ".5" are refused here.
    if (point != std::string_view::npos && (fraction.empty() || !AllDigits(fraction)))
        return {ByteTextError::NotANumber};

    // Leading zeros are dropped, so "007" becomes "7", and "000" becomes empty, which leaves the
    // value at 0. The min guards the npos returned for an all-zero text.
    whole.remove_prefix(std::min(whole.find_first_not_of('0'), whole.size()));
    // Four or more significant digits are always above 255, and this check also keeps a long text
    // from overflowing `value`.
    if (whole.size() > 3) return {ByteTextError::OutOfRange};
    unsigned value = 0;
    for (char c : whole) value = value * 10 + static_cast<unsigned>(c - '0');

    // Exact decimal rounding, half to even: only the fraction's digits decide.
    if (!fraction.empty()) {
        // Example: "2.5" has nothing after the 5 and 2 is even, so it stays 2. "2.50001" is above
        // half and becomes 3. "255.5" rounds to 256 and is refused below.
        bool up = fraction[0] > '5';
        if (fraction[0] == '5') {
            const bool aboveHalf = fraction.find_first_not_of('0', 1) != std::string_view::npos;
            up = aboveHalf || value % 2 == 1;
        }
        if (up) ++value;
    }
    if (value > 255) return {ByteTextError::OutOfRange};
    return {ByteTextError::None, static_cast<std::uint8_t>(value)};
}

OperationError FieldRejected(PanelField field, const QString& message) {
    // The field is stored as an int in the error, and RejectedField casts it back.
    return {OperationError::Kind::Input, message, static_cast<int>(field)};
}

std::optional<PanelField> RejectedField(const OperationError& error) {
    if (!error.field) return std::nullopt;
    return static_cast<PanelField>(*error.field);
}

Result<LevelHeader> HeaderFromPanel(const PanelValues& panel, const LevelHeader& previous) {
    // With the null box ticked the result does not depend on `previous` or on any other panel
    // value.
    if (panel.headerIsNull) {
        LevelHeader null;
        null.bytes.fill(kNoSetting);
        return null;
    }

    // Starting from `previous` means that a grey presence box keeps its flag. On a failure the
    // partly built header is thrown away, so nothing is half written.
    LevelHeader header = previous;
    for (const BuildStep& step : kBuildSteps) {
        const QString name = QString::fromUtf8(FieldName(step.field).data(), qsizetype(FieldName(step.field).size()));
        if (step.text) {
            const ByteText parsed = ParseByteText(panel.*step.text);
            // Empty, non-numeric and out-of-range text all give this same sentence.
            if (!parsed.ok()) return FieldRejected(step.field, name + QStringLiteral(" must be a number from 0 to 255."));
            header[step.target] = parsed.value;
        } else {
            const std::optional<std::uint8_t>& code = panel.*step.code;
            if (!code) return FieldRejected(step.field, name + QStringLiteral(" must have an item selected."));
            header[step.target] = *code;
        }
    }

    // All three states of the "No balls" box write a code, unlike the presence boxes below.
    switch (panel.ballSkip) {
    case BoxState::Clear: header[BallFlag] = kFlagOn; break;
    case BoxState::Ticked: header[BallFlag] = kFlagOff; break;
    case BoxState::Grey: header[BallFlag] = kBallFlagThird; break;
    }
    // The presence boxes have no grey state of their own; if one is grey, its flag stays.
    const auto presence = [&header](BoxState box, HeaderField flag) {
        if (box == BoxState::Clear) header[flag] = kFlagOn;
        if (box == BoxState::Ticked) header[flag] = kFlagOff;
    };
    presence(panel.snoopyFl, SnoopyFlag);
    presence(panel.pwrUpOff, PowerUpFlag);
    return header;
}

}  // namespace mossgrove
