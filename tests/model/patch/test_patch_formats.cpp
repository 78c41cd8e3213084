// IPS and BPS: what MakeIps/MakeBps write must rebuild the target both through the
// code under test and through the small appliers below, written from the formats'
// descriptions alone; hand-written patches, damaged patches and patches for another
// file check the appliers.
#include "model/patch/Patch.h"
#include "demorom/DemoRom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace mossgrove::patch;

// An IPS record starting here would begin with the bytes E, O and F, which a reader takes as the
// end marker, so several cases aim changes at this offset.
constexpr qsizetype kEofOffset = 0x454F46;  // "EOF" read as a 24-bit offset

// --- fixtures ---------------------------------------------------------------------------

// Bytes with no two equal neighbours in a row by accident, so only the runs a case
// makes on purpose are runs.
QByteArray Pattern(qsizetype size, quint32 seed = 1) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Mixes the seed into the starting state before the loop.
    quint32 state = seed * 2654435761u + 12345u;
    char previous = 0;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1103515245u + 12345u;
        char next = static_cast<char>(state >> 24);
        // Bumping by one ends an accidental pair, since next + 1 cannot equal previous once next
        // did.
        if (next == previous)
            next = static_cast<char>(next + 1);
        bytes[i] = previous = next;
    }
    return bytes;
}

// Large enough to reach past 0x454F46; built once, the cases copy it.
const QByteArray& BigSource() {
    // 0x454F46 + 0x20000 is 4,673,350 bytes. The function-local static is built on first use and
    // shared, so each case copies it instead of rebuilding it.
    static const QByteArray source = Pattern(kEofOffset + 0x20000, 7);
    return source;
}

// XOR with 0xA5 changes every byte in [from, from + count). It also keeps neighbours unequal,
// since equal results would need equal inputs. The range must lie within bytes.
void Flip(QByteArray& bytes, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0xA5);
}

// Each int is narrowed to a char, so values from 0x80 up become negative chars holding the same
// byte.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int value : values)
        bytes.append(static_cast<char>(value));
    return bytes;
}

// Reports the size or the first differing offset instead of printing megabytes of bytes.
testing::AssertionResult SameBytes(const QByteArray& actual, const QByteArray& expected) {
    if (actual == expected)
        return testing::AssertionSuccess();
    if (actual.size() != expected.size())
        return testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
    for (qsizetype i = 0; i < actual.size(); ++i)
        if (actual[i] != expected[i])
            return testing::AssertionFailure() << "first difference at 0x" << std::hex << i;
    return testing::AssertionSuccess();
}

// Passes only if call throws a PatchError whose message contains fragment, ignoring case. Any
// other exception, or none at all, fails with the reason.
template <typename Call>
testing::AssertionResult FailsWith(Call&& call, const char* fragment) {
    try {
        call();
    } catch (const PatchError& error) {
        if (error.message().contains(QLatin1String(fragment), Qt::CaseInsensitive))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "message \"" << error.what() << "\" lacks \"" << fragment << "\"";
    } catch (const std::exception& error) {
        return testing::AssertionFailure() << "not a PatchError: " << error.what();
    }
    return testing::AssertionFailure() << "no error";
}

// --- reference appliers, from the formats' descriptions ---------------------------------

struct IpsRecord {
    qsizetype offset;
    qsizetype length;  // bytes written: the data size, or the run length
    // True when the record's size field was zero and a repeated byte was written.
    bool run;
};

struct ParsedIps {
    std::vector<IpsRecord> records;
    // Set only when exactly three bytes follow the end marker.
    std::optional<qsizetype> truncateTo;
    QByteArray result;
};

// Reads count bytes big-endian. It throws std::runtime_error, not PatchError, so a reference
// failure cannot be mistaken for an expected refusal.
unsigned ReadBig(const QByteArray& bytes, qsizetype pos, int count) {
    if (pos + count > bytes.size())
        throw std::runtime_error("IPS patch ends inside a field");
    unsigned value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 256 + static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

ParsedIps ReferenceApplyIps(const QByteArray& source, const QByteArray& patch) {
    if (patch.left(5) != "PATCH")
        throw std::runtime_error("no PATCH header");
    ParsedIps parsed;
    std::vector<unsigned char> file(source.begin(), source.end());
    qsizetype pos = 5;
    // A record cannot start with E, O and F, because the loop reads those bytes as the end. If the
    // patch ends without the marker, mid returns fewer bytes and the next ReadBig throws, so a
    // cut-off patch cannot loop forever.
    while (patch.mid(pos, 3) != "EOF") {
        const qsizetype offset = ReadBig(patch, pos, 3);
        const qsizetype size = ReadBig(patch, pos + 3, 2);
        pos += 5;
        std::vector<unsigned char> data;
        // Size zero marks a run: a two-byte count, then the one byte to repeat.
        if (size == 0) {
            const unsigned runLength = ReadBig(patch, pos, 2);
            const unsigned value = ReadBig(patch, pos + 2, 1);
            data.assign(runLength, static_cast<unsigned char>(value));
            pos += 3;
        } else {
            if (pos + size > patch.size())
                throw std::runtime_error("IPS record data cut off");
            data.assign(patch.begin() + pos, patch.begin() + pos + size);
            pos += size;
        }
        parsed.records.push_back({offset, static_cast<qsizetype>(data.size()), size == 0});
        // Records past the end grow the file, and resize fills any gap with zero bytes.
        if (file.size() < offset + data.size())
            file.resize(offset + data.size());
        std::copy(data.begin(), data.end(), file.begin() + offset);
    }
    pos += 3;
    // Exactly three bytes after the end marker give a new file size; any other nonzero count is an
    // error.
    if (patch.size() - pos == 3) {
        parsed.truncateTo = ReadBig(patch, pos, 3);
        file.resize(*parsed.truncateTo);
    } else if (patch.size() != pos) {
        throw std::runtime_error("bytes after EOF");
    }
    parsed.result = QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<qsizetype>(file.size()));
    return parsed;
}

// Straight from the polynomial, sharing nothing with the code under test; the
// per-byte table only keeps the multi-megabyte cases quick under the sanitizers.
std::uint32_t ReferenceCrc32(const QByteArray& bytes) {
    // Builds the 256-entry table once from the reflected CRC-32 polynomial. 0u - (crc & 1u) is all
    // ones when the low bit is set and zero otherwise, which selects the XOR without a branch.
    static const std::vector<std::uint32_t> table = [] {
        std::vector<std::uint32_t> t(256);
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t crc = n;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
            t[n] = crc;
        }
        return t;
    }();
    // The standard start value and final inversion give 0xCBF43926 for "123456789" and 0 for empty
    // input.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes)
        crc = (crc >> 8) ^ table[(crc ^ static_cast<unsigned char>(c)) & 0xFF];
    return ~crc;
}

QByteArray ReferenceApplyBps(const QByteArray& source, const QByteArray& patch) {
    // The smallest patch is the four-byte magic plus the 12-byte footer of three CRC-32s.
    if (patch.size() < 16 || patch.left(4) != "BPS1")
        throw std::runtime_error("no BPS1 header");
    // The last 12 bytes hold the source, target and patch CRC-32s, each little-endian; the actions
    // end where they begin.
    const qsizetype actionsEnd = patch.size() - 12;
    qsizetype pos = 4;
    // Every header and action byte comes through here, so no read can stray into the footer.
    auto byte = [&]() -> std::uint64_t {
        if (pos >= actionsEnd)
            throw std::runtime_error("BPS read past the actions");
        return static_cast<unsigned char>(patch[pos++]);
    };
    // Seven bits per byte, low bits first; a set high bit ends the number, and each continuing
    // byte adds shift so every value has one spelling. For 200 = 0x48 0x80, 0x48 gives 72,
    // continuing adds 128, and 0x80 adds 0 * 128 and stops.
    auto number = [&]() {
        std::uint64_t data = 0, shift = 1;
        for (;;) {
            const std::uint64_t x = byte();
            data += (x & 0x7f) * shift;
            if (x & 0x80)
                break;
            shift <<= 7;
            data += shift;
        }
        return data;
    };
    // The low bit is the sign and the rest the magnitude, so 17 reads as -8 and 8 as +4.
    auto signedNumber = [&]() {
        const std::uint64_t n = number();
        return (n & 1) ? -static_cast<std::int64_t>(n >> 1) : static_cast<std::int64_t>(n >> 1);
    };
    // ReadBig reads big-endian, so littleCrcAt swaps the four bytes back to the little-endian
    // value stored.
    auto crcAt = [&](qsizetype at) { return static_cast<std::uint32_t>(ReadBig(patch.mid(at, 4), 0, 4)); };
    auto littleCrcAt = [&](qsizetype at) {
        const std::uint32_t big = crcAt(at);
        return (big >> 24) | ((big >> 8) & 0xFF00) | ((big << 8) & 0xFF0000) | (big << 24);
    };

    if (number() != static_cast<std::uint64_t>(source.size()))
        throw std::runtime_error("BPS source size differs");
    const std::uint64_t targetSize = number();
    // Metadata is skipped unread. A length that moves pos past actionsEnd skips the action loop
    // and leaves the checks below to refuse the patch.
    pos += static_cast<qsizetype>(number());  // metadata
    std::vector<unsigned char> target;
    target.reserve(static_cast<std::size_t>(targetSize));
    // Both copy cursors persist across actions, so each copy's offset is relative to where the
    // previous copy of its kind stopped.
    std::int64_t sourceRelative = 0, targetRelative = 0;
    while (pos < actionsEnd) {
        const std::uint64_t command = number();
        // The low two bits pick the action and the rest is the length minus one: 0x9A decodes to
        // 26, which is action 2 with length 7.
        const std::uint64_t length = (command >> 2) + 1;
        for (std::uint64_t i = 0; i < length; ++i) {
            switch (command & 3) {
            // SourceRead takes the source byte at the same offset as the target byte being
            // written.
            case 0: target.push_back(static_cast<unsigned char>(source.at(static_cast<qsizetype>(target.size())))); break;
            case 1: target.push_back(static_cast<unsigned char>(byte())); break;
            case 2:
                // The offset is read once per action, before its first byte.
                if (i == 0)
                    sourceRelative += signedNumber();
                target.push_back(static_cast<unsigned char>(source.at(sourceRelative++)));
                break;
            case 3:
                if (i == 0)
                    targetRelative += signedNumber();
                // TargetCopy may read bytes written earlier in the same action, so a copy from one
                // byte back repeats that byte.
                target.push_back(target.at(static_cast<std::size_t>(targetRelative++)));
                break;
            }
        }
    }
    if (target.size() != targetSize)
        throw std::runtime_error("BPS target size differs");
    const QByteArray result(reinterpret_cast<const char*>(target.data()), static_cast<qsizetype>(target.size()));
    // The third CRC covers the whole patch except its own four bytes, including the two CRCs
    // before it.
    if (littleCrcAt(actionsEnd) != ReferenceCrc32(source) || littleCrcAt(actionsEnd + 4) != ReferenceCrc32(result)
        || littleCrcAt(actionsEnd + 8) != ReferenceCrc32(patch.left(patch.size() - 4)))
        throw std::runtime_error("BPS checksum differs");
    return result;
}

// --- round trips ------------------------------------------------------------------------

struct RoundTripCase {
    const char* name;
    std::function<std::pair<QByteArray, QByteArray>()> make;  // source, target
    // The IPS check fails both when a run record is missing and when one appears in a case that
    // expects none.
    bool expectRunRecord = false;
    qsizetype maxBpsSize = 0;  // 0: no bound checked
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& c) { return out << c.name; }

// Copies source into target, applies edit to the target only, and returns the pair.
std::pair<QByteArray, QByteArray> Edited(QByteArray source, const std::function<void(QByteArray&)>& edit) {
    QByteArray target = source;
    edit(target);
    return {std::move(source), std::move(target)};
}

// Cases near kEofOffset use BigSource so their offsets reach it. LongChangeSplitLandsOnEofOffset
// flips 70000 bytes from kEofOffset - 0xFFFF, so cutting it into 0xFFFF-byte records would start
// the second one exactly at kEofOffset. The BPS size bounds require equal, padded, run-filled and
// shifted data to be encoded compactly rather than byte by byte.
const RoundTripCase kRoundTripCases[] = {
    {"ChangeAtOffsetZero", [] { return Edited(Pattern(4096), [](QByteArray& t) { Flip(t, 0, 1); }); }},
    {"ChangeAtEofOffset", [] { return Edited(BigSource(), [](QByteArray& t) { Flip(t, kEofOffset, 3); }); }},
    {"SeparateChangeStartingAtEofOffset",
     [] { return Edited(BigSource(), [](QByteArray& t) { Flip(t, kEofOffset - 7, 1); Flip(t, kEofOffset, 2); }); }},
    {"RunStartingAtEofOffset",
     [] { return Edited(BigSource(), [](QByteArray& t) { t.replace(kEofOffset, 100, QByteArray(100, '\xAA')); }); },
     true},
    {"LongChangeSplitLandsOnEofOffset",
     [] { return Edited(BigSource(), [](QByteArray& t) { Flip(t, kEofOffset - 0xFFFF, 70000); }); }},
    {"ChangeAtLastByte", [] { return Edited(Pattern(4096), [](QByteArray& t) { Flip(t, 4095, 1); }); }},
    {"ChangedRunLongerThanARecord", [] { return Edited(Pattern(200000), [](QByteArray& t) { Flip(t, 100, 140000); }); }},
    {"ScatteredSmallChanges",
     [] {
         // i % 7 is 0 to 6, so steps are 3 to 9 bytes and leave 2 to 8 unchanged bytes between
         // flips.
         return Edited(Pattern(20000), [](QByteArray& t) {
             for (qsizetype i = 50; i < 10000; i += 3 + i % 7)
                 Flip(t, i, 1);
         });
     }},
    {"EqualFiles", [] { return Edited(Pattern(4096), [](QByteArray&) {}); }, false, 32},
    {"ShorterTarget", [] { return Edited(Pattern(4096), [](QByteArray& t) { t.truncate(3000); Flip(t, 10, 2); }); }},
    {"ShorterTargetUnchangedPrefix", [] { return Edited(Pattern(4096), [](QByteArray& t) { t.truncate(3000); }); }},
    {"LongerTarget", [] { return Edited(Pattern(4096), [](QByteArray& t) { t.append(Pattern(5000, 3)); }); }},
    {"LongerTargetZeroPadding", [] { return Edited(Pattern(4096), [](QByteArray& t) { t.append(QByteArray(70000, '\0')); }); },
     true, 64},
    {"LongRunOfOneValue",
     [] { return Edited(Pattern(100000), [](QByteArray& t) { t.replace(1000, 80000, QByteArray(80000, '\0')); }); }, true, 64},
    {"EmptySource", [] { return std::pair{QByteArray(), Pattern(100)}; }},
    {"EmptyTarget", [] { return std::pair{Pattern(100), QByteArray()}; }},
    {"BothEmpty", [] { return std::pair{QByteArray(), QByteArray()}; }},
    {"InsertedBytesShiftTheRest", [] { return Edited(Pattern(65536), [](QByteArray& t) { t.insert(30000, Pattern(16, 9)); }); },
     false, 96},
    {"DeletedBytesShiftTheRest", [] { return Edited(Pattern(65536), [](QByteArray& t) { t.remove(30000, 16); }); }, false, 64},
    {"DemoRomEdits",
     [] {
         // The edits replace the title, flip 300 bytes at 0x4000 and write 2000 bytes of 0xFF at
         // 0x8000; that last stretch is why a run record is expected.
         const std::vector<std::uint8_t> rom = mossgrove::demo::BuildDemoRom();
         return Edited(QByteArray(reinterpret_cast<const char*>(rom.data()), static_cast<qsizetype>(rom.size())),
                       [](QByteArray& t) {
                           t.replace(0x134, 10, "MOSSGROVE!");
                           Flip(t, 0x4000, 300);
                           t.replace(0x8000, 2000, QByteArray(2000, '\xFF'));
                       });
     },
     true},
};

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(RoundTrip, IpsRebuildsTheTargetWithLegalRecords) {
    const auto [source, target] = GetParam().make();
    const QByteArray patch = MakeIps(source, target);

    // Besides the rebuilt file, the reference parse lists the records, which the checks below hold
    // to the IPS limits.
    const ParsedIps parsed = ReferenceApplyIps(source, patch);
    EXPECT_TRUE(SameBytes(parsed.result, target));
    EXPECT_TRUE(SameBytes(ApplyIps(source, patch), target));
    bool sawRun = false;
    for (const IpsRecord& record : parsed.records) {
        EXPECT_NE(record.offset, kEofOffset);
        EXPECT_GE(record.length, 1);
        EXPECT_LE(record.length, 0xFFFF);
        // Records must stay within the target, so a shrinking file is never written past its new
        // end and then cut.
        EXPECT_LE(record.offset + record.length, target.size());
        sawRun = sawRun || record.run;
    }
    EXPECT_EQ(sawRun, GetParam().expectRunRecord);
    // The size after "EOF" only when the file shrinks; growth is written as records.
    EXPECT_EQ(parsed.truncateTo.has_value(), target.size() < source.size());
    // An unchanged file must give the shortest patch: the header and the end marker only.
    if (source == target) {
        EXPECT_EQ(patch, QByteArray("PATCHEOF"));
    }
}

TEST_P(RoundTrip, BpsRebuildsTheTarget) {
    const auto [source, target] = GetParam().make();
    const QByteArray patch = MakeBps(source, target);

    EXPECT_TRUE(SameBytes(ReferenceApplyBps(source, patch), target));
    EXPECT_TRUE(SameBytes(ApplyBps(source, patch), target));
    if (GetParam().maxBpsSize > 0) {
        EXPECT_LE(patch.size(), GetParam().maxBpsSize);
    }
}

// The lambda names each instantiation after its case, so case names must be unique and valid
// identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, RoundTrip, testing::ValuesIn(kRoundTripCases),
                         [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

// --- known answers ----------------------------------------------------------------------

TEST(Crc32, KnownAnswers) {
    EXPECT_EQ(Crc32(QByteArrayView("123456789")), 0xCBF43926u);
    EXPECT_EQ(Crc32(QByteArrayView("")), 0u);
    EXPECT_EQ(Crc32(QByteArrayView("a")), 0xE8B7BE43u);
    EXPECT_EQ(Crc32(QByteArrayView("The quick brown fox jumps over the lazy dog")), 0x414FA339u);
    const QByteArray bytes = Pattern(10000, 4);
    // The code under test must also match the reference on a longer input.
    EXPECT_EQ(Crc32(bytes), ReferenceCrc32(bytes));
}

TEST(Ips, HandWrittenPatchesApply) {
    // A one-byte record, a run record, and a record that grows the file.
    const QByteArray grows = QByteArray("PATCH") + Bytes({0, 0, 0, 0, 1}) + "H" + Bytes({0, 0, 6, 0, 0, 0, 5}) + "*"
                             + Bytes({0, 0, 12, 0, 2}) + "??" + "EOF";
    EXPECT_EQ(ApplyIps("hello world!", grows), QByteArray("Hello *****!??"));
    // A record past the end leaves zeros in the gap.
    const QByteArray gap = QByteArray("PATCH") + Bytes({0, 0, 4, 0, 1}) + "!" + "EOF";
    EXPECT_EQ(ApplyIps("ab", gap), QByteArray("ab\0\0!", 5));
    // The size after "EOF" cuts the file.
    const QByteArray cuts = QByteArray("PATCH") + Bytes({0, 0, 0, 0, 1}) + "J" + "EOF" + Bytes({0, 0, 5});
    EXPECT_EQ(ApplyIps("hello world!", cuts), QByteArray("Jello"));
    EXPECT_EQ(ApplyIps("same", "PATCHEOF"), QByteArray("same"));
}

// Appends the three CRC-32s to a hand-written "BPS1" header and actions.
QByteArray FinishBps(QByteArray body, const QByteArray& source, const QByteArray& target) {
    // Writes the value low byte first, as BPS stores its CRCs.
    auto appendLittle = [&body](std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            body.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    appendLittle(ReferenceCrc32(source));
    appendLittle(ReferenceCrc32(target));
    // Taken after the first two CRCs are appended, so it covers every byte except its own four.
    appendLittle(ReferenceCrc32(body));
    return body;
}

TEST(Bps, HandWrittenPatchesApply) {
    struct Case {
        const char* name;
        QByteArray source;
        QByteArray body;
        QByteArray target;
    };
    const QByteArray source200 = Pattern(200, 5);
    // Tracing the first body: 0x88, 0x90 and 0x83 are 8, 16 and 3. Then 0x88 is SourceRead of 3,
    // 0x89 is TargetRead of 3, 0x9A is SourceCopy of 7 from +0 (0x80), and 0x8B is TargetCopy of 3
    // from +12 (0x98 = 24), where G is the 13th byte. In the third body, 0x1C 0x85 is 28 + 128 + 5
    // * 128 = 796, a SourceRead of 200.
    const Case cases[] = {
        {"every action, with metadata",
         "ABCDEFGH",
         // sizes 8 and 16, metadata "abc"; SourceRead 3, TargetRead 3 "xyz",
         // SourceCopy 7 from +0, TargetCopy 3 from +12 (overlapping: repeats the G)
         QByteArray("BPS1") + Bytes({0x88, 0x90, 0x83}) + "abc" + Bytes({0x88, 0x89}) + "xyz"
             + Bytes({0x9A, 0x80, 0x8B, 0x98}),
         "ABCxyzABCDEFGGGG"},
        {"backward source copy",
         "ABCDEFGH",
         // SourceCopy 4 from +4, then SourceCopy 4 from -8 (back to the start)
         QByteArray("BPS1") + Bytes({0x88, 0x88, 0x80, 0x8E, 0x88, 0x8E, 0x91}),
         "EFGHABCD"},
        {"two-byte numbers",
         source200,
         // sizes 200 (0x48 0x80) and 201 (0x49 0x80); SourceRead 200 (0x1C 0x85); TargetRead 1 "!"
         QByteArray("BPS1") + Bytes({0x48, 0x80, 0x49, 0x80, 0x80, 0x1C, 0x85, 0x81}) + "!",
         source200 + "!"},
    };
    for (const Case& c : cases) {
        const QByteArray patch = FinishBps(c.body, c.source, c.target);
        // A PatchError is reported with the case name and its message instead of ending the test.
        try {
            EXPECT_EQ(ApplyBps(c.source, patch), c.target) << c.name;
        } catch (const PatchError& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
        }
    }
}

TEST(Bps, SizesAreWrittenWithTheContinuationRule) {
    // 200 is 0x48 then 0x80: the second byte carries 1, less the 1 the continuation adds.
    const QByteArray patch = MakeBps(Pattern(200), Pattern(200));
    // Both sizes are 200, and the final 0x80 is an empty metadata length.
    EXPECT_EQ(patch.left(9), QByteArray("BPS1") + Bytes({0x48, 0x80, 0x48, 0x80, 0x80}));
}

// --- errors -----------------------------------------------------------------------------

TEST(Bps, RefusesAPatchForAnotherFile) {
    const QByteArray source = Pattern(5000);
    QByteArray target = source;
    Flip(target, 100, 10);
    const QByteArray patch = MakeBps(source, target);

    QByteArray sameSizeOtherBytes = source;
    Flip(sameSizeOtherBytes, 4000, 1);
    // A source of the same size but with one changed byte can only be caught by the source CRC.
    // The shorter source fails on size, and the target has the right size but the wrong bytes.
    EXPECT_TRUE(FailsWith([&] { ApplyBps(sameSizeOtherBytes, patch); }, "made for a different file"));
    EXPECT_TRUE(FailsWith([&] { ApplyBps(source.left(4999), patch); }, "made for a different file"));
    EXPECT_TRUE(FailsWith([&] { ApplyBps(target, patch); }, "made for a different file"));
}

TEST(Bps, RefusesEveryCutOffOrAlteredPatch) {
    const QByteArray source = Pattern(300);
    QByteArray target = source;
    Flip(target, 10, 20);
    target.append(QByteArray(40, 'z'));
    // The target both changes bytes and grows by 40, so the patch mixes several kinds of action.
    const QByteArray patch = MakeBps(source, target);
    ASSERT_EQ(ApplyBps(source, patch), target);

    // Every proper prefix, from empty to one byte short, must be refused.
    for (qsizetype length = 0; length < patch.size(); ++length)
        EXPECT_THROW(ApplyBps(source, patch.left(length)), PatchError) << "cut to " << length;
    for (qsizetype at = 0; at < patch.size(); ++at) {
        QByteArray altered = patch;
        // XOR 0x10 changes one bit at each position in turn, footer included, and every such patch
        // must be refused.
        altered[at] = static_cast<char>(altered[at] ^ 0x10);
        EXPECT_THROW(ApplyBps(source, altered), PatchError) << "byte " << at << " altered";
    }
    // An IPS patch must be refused by its magic alone.
    EXPECT_TRUE(FailsWith([&] { ApplyBps(source, "PATCHEOF"); }, "not a BPS patch"));
}

TEST(Bps, RefusesMalformedActionsEvenWithRightChecksums) {
    struct Case {
        const char* name;
        QByteArray body;  // after "BPS1"; the source is "ABCD"
        const char* fragment;
    };
    // Each body starts 0x84 (source size 4), then the target size and metadata length. For
    // example, 0x9C is command 28, a SourceRead of 8 from a 4-byte source. 0x0C lacks the end bit,
    // so its number runs on into the footer.
    const Case cases[] = {
        {"SourceRead past the source", Bytes({0x84, 0x88, 0x80, 0x9C}), "reads past the end"},
        {"action past the target", Bytes({0x84, 0x82, 0x80, 0x8C}), "writes past the end"},
        {"TargetRead past the patch", Bytes({0x84, 0x84, 0x80, 0x8D}) + "ab", "runs past the end of the patch"},
        {"SourceCopy before the start", Bytes({0x84, 0x82, 0x80, 0x86, 0x83}), "copies from outside"},
        {"SourceCopy past the end", Bytes({0x84, 0x82, 0x80, 0x86, 0x86}), "copies from outside"},
        {"TargetCopy from unwritten bytes", Bytes({0x84, 0x82, 0x80, 0x87, 0x80}), "already written"},
        {"TargetCopy before the start", Bytes({0x84, 0x86, 0x80, 0x80, 0x87, 0x85}), "already written"},
        {"too few bytes made", Bytes({0x84, 0x88, 0x80, 0x8C}), "make 4 of the 8 bytes"},
        {"action cut off", Bytes({0x84, 0x84, 0x80, 0x0C}), "ends in the middle"},
        {"number too long", Bytes({0x84, 0x84, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}), "too large"},
        {"metadata past the patch", Bytes({0x84, 0x84, 0x90, 0x8C}), "metadata runs past"},
        {"huge target", Bytes({0x84, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x80}), "larger than any cartridge"},
        {"wrong target checksum", Bytes({0x84, 0x84, 0x80, 0x8C}), "fails its checksum"},
    };
    for (const Case& c : cases) {
        // The target CRC is that of "WXYZ", which no case makes.
        const QByteArray patch = FinishBps(QByteArray("BPS1") + c.body, "ABCD", "WXYZ");
        EXPECT_TRUE(FailsWith([&] { ApplyBps("ABCD", patch); }, c.fragment)) << c.name;
    }
}

TEST(Ips, RefusesCutOffAndMalformedPatches) {
    const QByteArray source = Pattern(1000);
    QByteArray target = source;
    Flip(target, 10, 5);
    target.replace(500, 100, QByteArray(100, 'r'));
    // Growing the target keeps the size field out of the patch, so it ends in the end marker and
    // cutting three bytes below removes exactly that marker.
    target.append("tail");
    const QByteArray patch = MakeIps(source, target);
    ASSERT_EQ(ApplyIps(source, patch), target);

    for (qsizetype length = 0; length < patch.size(); ++length)
        EXPECT_THROW(ApplyIps(source, patch.left(length)), PatchError) << "cut to " << length;
    EXPECT_TRUE(FailsWith([&] { ApplyIps(source, patch.left(patch.size() - 3)); }, "without its \"EOF\""));
    // Eight bytes are the magic plus the three offset bytes of the first record, which starts at
    // patch offset 0x5.
    EXPECT_TRUE(FailsWith([&] { ApplyIps(source, patch.left(8)); }, "cut off in the record at patch offset 0x5"));
    EXPECT_TRUE(FailsWith([&] { ApplyIps(source, "PATCX" + patch.mid(5)); }, "not an IPS patch"));
    // Two trailing bytes are neither nothing nor the three bytes of a size.
    EXPECT_TRUE(FailsWith([&] { ApplyIps(source, patch + "xy"); }, "unexpected bytes follow"));
    // A size after the end marker that is larger than the 3-byte file must be refused.
    EXPECT_TRUE(FailsWith([&] { ApplyIps("abc", QByteArray("PATCHEOF") + Bytes({0, 0, 4})); }, "has only 3"));
}

TEST(Ips, RefusesFilesOver16MiB) {
    // A record offset has 24 bits and reaches 0xFFFFFF, so kIpsMaxFileSize bytes is the limit for
    // either file.
    const QByteArray limit(kIpsMaxFileSize, '\0');
    const QByteArray over(kIpsMaxFileSize + 1, '\0');
    EXPECT_TRUE(FailsWith([&] { MakeIps(over, limit); }, "16 MiB"));
    EXPECT_TRUE(FailsWith([&] { MakeIps(limit, over); }, "16 MiB"));

    // Exactly 16 MiB fits: the last byte has offset 0xFFFFFF.
    QByteArray lastChanged = limit;
    lastChanged[kIpsMaxFileSize - 1] = 1;
    const QByteArray patch = MakeIps(limit, lastChanged);
    // One record: offset FF FF FF, size 0 1, data byte 1. No size follows the end marker because
    // both files are the same length.
    EXPECT_EQ(patch, QByteArray("PATCH") + Bytes({0xFF, 0xFF, 0xFF, 0, 1, 1}) + "EOF");
    EXPECT_TRUE(SameBytes(ApplyIps(limit, patch), lastChanged));
}

// --- choosing a format ------------------------------------------------------------------

TEST(PatchFormats, ChosenByExtensionIgnoringCase) {
    // Only the final extension counts, compared without case. A .ips directory earlier in the
    // path, a further suffix, a bare word or an empty path give no format.
    const std::pair<const char*, std::optional<PatchFormat>> cases[] = {
        {"hack.ips", PatchFormat::Ips},         {"HACK.IPS", PatchFormat::Ips},
        {"/tmp/dir.ips/hack.Bps", PatchFormat::Bps}, {"hack.bps", PatchFormat::Bps},
        {"hack.ips.bak", std::nullopt},         {"ips", std::nullopt},
        {"hack.gb", std::nullopt},              {"", std::nullopt},
    };
    for (const auto& [path, format] : cases)
        EXPECT_EQ(PatchFormatForPath(QString::fromUtf8(path)), format) << path;
}

TEST(PatchFormats, ApplyPatchUndoesMakePatchInBothFormats) {
    for (const RoundTripCase& c : kRoundTripCases) {
        const auto [source, target] = c.make();
        if (source.size() > 0x100000)
            continue;  // the large cases are covered format by format
        for (const PatchFormat format : {PatchFormat::Ips, PatchFormat::Bps})
            EXPECT_TRUE(SameBytes(ApplyPatch(format, source, MakePatch(format, source, target)), target))
                << c.name << ", " << PatchFormatName(format).toStdString();
    }
}

TEST(PatchFormats, MakePatchWritesTheFormatAsked) {
    // Each format is told apart by its magic, PATCH or BPS1.
    EXPECT_TRUE(MakePatch(PatchFormat::Ips, "abc", "abd").startsWith("PATCH"));
    EXPECT_TRUE(MakePatch(PatchFormat::Bps, "abc", "abd").startsWith("BPS1"));
    // A BPS patch handed to the IPS applier must be refused with a PatchError.
    EXPECT_THROW(ApplyPatch(PatchFormat::Ips, "abc", MakePatch(PatchFormat::Bps, "abc", "abd")), PatchError);
}

}  // namespace
