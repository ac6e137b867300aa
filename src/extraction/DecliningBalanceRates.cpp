/*
 * Looks up the three declining-balance rates for a useful life in one of two constant tables. Each
 * table is a std::array indexed directly by the life in years, from 0 to kMaxDecliningBalanceLife,
 * so a lookup is one range check and one index, with no search and no interpolation. Each entry is
 * a DecliningBalanceRateRow of Rate values whose first number is the digits and second the count
 * of decimals, so Rate{833, 3} stands for 0.833 and Rate{2789, 5} for 0.02789. Both tables are
 * constexpr and sit in an anonymous namespace, so decliningBalanceRates is the only way to reach
 * them and no lookup can change them.
 */
#include "extraction/DecliningBalanceRates.h"

#include <array>
#include <cstddef>

namespace rendo {
namespace {

// Copied from the ordinance's tables (250%: 別表第九, 200%: 別表第十). Life 2
// has no revised and no guarantee rate there; lives 0 and 1 have no row.
constexpr std::array<DecliningBalanceRateRow, kMaxDecliningBalanceLife + 1> kTable250{{
    {Rate{0, 3}, Rate{0, 3}, Rate{0, 5}},          // 0
    {Rate{0, 3}, Rate{0, 3}, Rate{0, 5}},          // 1
    {Rate{1000, 3}, Rate{0, 3}, Rate{0, 5}},       // 2
    {Rate{833, 3}, Rate{1000, 3}, Rate{2789, 5}},  // 3
    {Rate{625, 3}, Rate{1000, 3}, Rate{5274, 5}},  // 4
    {Rate{500, 3}, Rate{1000, 3}, Rate{6249, 5}},  // 5
    {Rate{417, 3}, Rate{500, 3}, Rate{5776, 5}},   // 6
    {Rate{357, 3}, Rate{500, 3}, Rate{5496, 5}},   // 7
    {Rate{313, 3}, Rate{334, 3}, Rate{5111, 5}},   // 8
    {Rate{278, 3}, Rate{334, 3}, Rate{4731, 5}},   // 9
    {Rate{250, 3}, Rate{334, 3}, Rate{4448, 5}},   // 10
    {Rate{227, 3}, Rate{250, 3}, Rate{4123, 5}},   // 11
    {Rate{208, 3}, Rate{250, 3}, Rate{3870, 5}},   // 12
    {Rate{192, 3}, Rate{200, 3}, Rate{3633, 5}},   // 13
    {Rate{179, 3}, Rate{200, 3}, Rate{3389, 5}},   // 14
    {Rate{167, 3}, Rate{200, 3}, Rate{3217, 5}},   // 15
    {Rate{156, 3}, Rate{167, 3}, Rate{3063, 5}},   // 16
    {Rate{147, 3}, Rate{167, 3}, Rate{2905, 5}},   // 17
    {Rate{139, 3}, Rate{143, 3}, Rate{2757, 5}},   // 18
    {Rate{132, 3}, Rate{143, 3}, Rate{2616, 5}},   // 19
    {Rate{125, 3}, Rate{143, 3}, Rate{2517, 5}},   // 20
    {Rate{119, 3}, Rate{125, 3}, Rate{2408, 5}},   // 21
    {Rate{114, 3}, Rate{125, 3}, Rate{2296, 5}},   // 22
    {Rate{109, 3}, Rate{112, 3}, Rate{2226, 5}},   // 23
    {Rate{104, 3}, Rate{112, 3}, Rate{2157, 5}},   // 24
    {Rate{100, 3}, Rate{112, 3}, Rate{2058, 5}},   // 25
    {Rate{96, 3}, Rate{100, 3}, Rate{1989, 5}},    // 26
    {Rate{93, 3}, Rate{100, 3}, Rate{1902, 5}},    // 27
    {Rate{89, 3}, Rate{91, 3}, Rate{1866, 5}},     // 28
    {Rate{86, 3}, Rate{91, 3}, Rate{1803, 5}},     // 29
    {Rate{83, 3}, Rate{84, 3}, Rate{1766, 5}},     // 30
    {Rate{81, 3}, Rate{84, 3}, Rate{1688, 5}},     // 31
    {Rate{78, 3}, Rate{84, 3}, Rate{1655, 5}},     // 32
    {Rate{76, 3}, Rate{77, 3}, Rate{1585, 5}},     // 33
    {Rate{74, 3}, Rate{77, 3}, Rate{1532, 5}},     // 34
    {Rate{71, 3}, Rate{72, 3}, Rate{1532, 5}},     // 35
    {Rate{69, 3}, Rate{72, 3}, Rate{1494, 5}},     // 36
    {Rate{68, 3}, Rate{72, 3}, Rate{1425, 5}},     // 37
    {Rate{66, 3}, Rate{67, 3}, Rate{1393, 5}},     // 38
    {Rate{64, 3}, Rate{67, 3}, Rate{1370, 5}},     // 39
    {Rate{63, 3}, Rate{67, 3}, Rate{1317, 5}},     // 40
    {Rate{61, 3}, Rate{63, 3}, Rate{1306, 5}},     // 41
    {Rate{60, 3}, Rate{63, 3}, Rate{1261, 5}},     // 42
    {Rate{58, 3}, Rate{59, 3}, Rate{1248, 5}},     // 43
    {Rate{57, 3}, Rate{59, 3}, Rate{1210, 5}},     // 44
    {Rate{56, 3}, Rate{59, 3}, Rate{1175, 5}},     // 45
    {Rate{54, 3}, Rate{56, 3}, Rate{1175, 5}},     // 46
    {Rate{53, 3}, Rate{56, 3}, Rate{1153, 5}},     // 47
    {Rate{52, 3}, Rate{53, 3}, Rate{1126, 5}},     // 48
    {Rate{51, 3}, Rate{53, 3}, Rate{1102, 5}},     // 49
    {Rate{50, 3}, Rate{53, 3}, Rate{1072, 5}},     // 50
    {Rate{49, 3}, Rate{50, 3}, Rate{1053, 5}},     // 51
    {Rate{48, 3}, Rate{50, 3}, Rate{1036, 5}},     // 52
    {Rate{47, 3}, Rate{48, 3}, Rate{1028, 5}},     // 53
    {Rate{46, 3}, Rate{48, 3}, Rate{1015, 5}},     // 54
    {Rate{45, 3}, Rate{46, 3}, Rate{1007, 5}},     // 55
    {Rate{45, 3}, Rate{46, 3}, Rate{961, 5}},      // 56
    {Rate{44, 3}, Rate{46, 3}, Rate{952, 5}},      // 57
    {Rate{43, 3}, Rate{44, 3}, Rate{945, 5}},      // 58
    {Rate{42, 3}, Rate{44, 3}, Rate{934, 5}},      // 59
    {Rate{42, 3}, Rate{44, 3}, Rate{895, 5}},      // 60
    {Rate{41, 3}, Rate{42, 3}, Rate{892, 5}},      // 61
    {Rate{40, 3}, Rate{42, 3}, Rate{882, 5}},      // 62
    {Rate{40, 3}, Rate{42, 3}, Rate{847, 5}},      // 63
    {Rate{39, 3}, Rate{40, 3}, Rate{847, 5}},      // 64
    {Rate{38, 3}, Rate{39, 3}, Rate{847, 5}},      // 65
    {Rate{38, 3}, Rate{39, 3}, Rate{828, 5}},      // 66
    {Rate{37, 3}, Rate{38, 3}, Rate{828, 5}},      // 67
    {Rate{37, 3}, Rate{38, 3}, Rate{810, 5}},      // 68
    {Rate{36, 3}, Rate{38, 3}, Rate{800, 5}},      // 69
    {Rate{36, 3}, Rate{38, 3}, Rate{771, 5}},      // 70
    {Rate{35, 3}, Rate{36, 3}, Rate{771, 5}},      // 71
    {Rate{35, 3}, Rate{36, 3}, Rate{751, 5}},      // 72
    {Rate{34, 3}, Rate{35, 3}, Rate{751, 5}},      // 73
    {Rate{34, 3}, Rate{35, 3}, Rate{738, 5}},      // 74
    {Rate{33, 3}, Rate{34, 3}, Rate{738, 5}},      // 75
    {Rate{33, 3}, Rate{34, 3}, Rate{726, 5}},      // 76
    {Rate{32, 3}, Rate{33, 3}, Rate{726, 5}},      // 77
    {Rate{32, 3}, Rate{33, 3}, Rate{716, 5}},      // 78
    {Rate{32, 3}, Rate{33, 3}, Rate{693, 5}},      // 79
    {Rate{31, 3}, Rate{32, 3}, Rate{693, 5}},      // 80
    {Rate{31, 3}, Rate{32, 3}, Rate{683, 5}},      // 81
    {Rate{30, 3}, Rate{31, 3}, Rate{683, 5}},      // 82
    {Rate{30, 3}, Rate{31, 3}, Rate{673, 5}},      // 83
    {Rate{30, 3}, Rate{31, 3}, Rate{653, 5}},      // 84
    {Rate{29, 3}, Rate{30, 3}, Rate{653, 5}},      // 85
    {Rate{29, 3}, Rate{30, 3}, Rate{645, 5}},      // 86
    {Rate{29, 3}, Rate{30, 3}, Rate{627, 5}},      // 87
    {Rate{28, 3}, Rate{29, 3}, Rate{627, 5}},      // 88
    {Rate{28, 3}, Rate{29, 3}, Rate{620, 5}},      // 89
    {Rate{28, 3}, Rate{29, 3}, Rate{603, 5}},      // 90
    {Rate{27, 3}, Rate{27, 3}, Rate{649, 5}},      // 91
    {Rate{27, 3}, Rate{27, 3}, Rate{632, 5}},      // 92
    {Rate{27, 3}, Rate{27, 3}, Rate{615, 5}},      // 93
    {Rate{27, 3}, Rate{27, 3}, Rate{598, 5}},      // 94
    {Rate{26, 3}, Rate{27, 3}, Rate{594, 5}},      // 95
    {Rate{26, 3}, Rate{27, 3}, Rate{578, 5}},      // 96
    {Rate{26, 3}, Rate{27, 3}, Rate{563, 5}},      // 97
    {Rate{26, 3}, Rate{27, 3}, Rate{549, 5}},      // 98
    {Rate{25, 3}, Rate{26, 3}, Rate{549, 5}},      // 99
    {Rate{25, 3}, Rate{26, 3}, Rate{546, 5}},      // 100
}};
constexpr std::array<DecliningBalanceRateRow, kMaxDecliningBalanceLife + 1> kTable200{{
    {Rate{0, 3}, Rate{0, 3}, Rate{0, 5}},           // 0
    {Rate{0, 3}, Rate{0, 3}, Rate{0, 5}},           // 1
    {Rate{1000, 3}, Rate{0, 3}, Rate{0, 5}},        // 2
    {Rate{667, 3}, Rate{1000, 3}, Rate{11089, 5}},  // 3
    {Rate{500, 3}, Rate{1000, 3}, Rate{12499, 5}},  // 4
    {Rate{400, 3}, Rate{500, 3}, Rate{10800, 5}},   // 5
    {Rate{333, 3}, Rate{334, 3}, Rate{9911, 5}},    // 6
    {Rate{286, 3}, Rate{334, 3}, Rate{8680, 5}},    // 7
    {Rate{250, 3}, Rate{334, 3}, Rate{7909, 5}},    // 8
    {Rate{222, 3}, Rate{250, 3}, Rate{7126, 5}},    // 9
    {Rate{200, 3}, Rate{250, 3}, Rate{6552, 5}},    // 10
    {Rate{182, 3}, Rate{200, 3}, Rate{5992, 5}},    // 11
    {Rate{167, 3}, Rate{200, 3}, Rate{5566, 5}},    // 12
    {Rate{154, 3}, Rate{167, 3}, Rate{5180, 5}},    // 13
    {Rate{143, 3}, Rate{167, 3}, Rate{4854, 5}},    // 14
    {Rate{133, 3}, Rate{143, 3}, Rate{4565, 5}},    // 15
    {Rate{125, 3}, Rate{143, 3}, Rate{4294, 5}},    // 16
    {Rate{118, 3}, Rate{125, 3}, Rate{4038, 5}},    // 17
    {Rate{111, 3}, Rate{112, 3}, Rate{3884, 5}},    // 18
    {Rate{105, 3}, Rate{112, 3}, Rate{3693, 5}},    // 19
    {Rate{100, 3}, Rate{112, 3}, Rate{3486, 5}},    // 20
    {Rate{95, 3}, Rate{100, 3}, Rate{3335, 5}},     // 21
    {Rate{91, 3}, Rate{100, 3}, Rate{3182, 5}},     // 22
    {Rate{87, 3}, Rate{91, 3}, Rate{3052, 5}},      // 23
    {Rate{83, 3}, Rate{84, 3}, Rate{2969, 5}},      // 24
    {Rate{80, 3}, Rate{84, 3}, Rate{2841, 5}},      // 25
    {Rate{77, 3}, Rate{84, 3}, Rate{2716, 5}},      // 26
    {Rate{74, 3}, Rate{77, 3}, Rate{2624, 5}},      // 27
    {Rate{71, 3}, Rate{72, 3}, Rate{2568, 5}},      // 28
    {Rate{69, 3}, Rate{72, 3}, Rate{2463, 5}},      // 29
    {Rate{67, 3}, Rate{72, 3}, Rate{2366, 5}},      // 30
    {Rate{65, 3}, Rate{67, 3}, Rate{2286, 5}},      // 31
    {Rate{63, 3}, Rate{67, 3}, Rate{2216, 5}},      // 32
    {Rate{61, 3}, Rate{63, 3}, Rate{2161, 5}},      // 33
    {Rate{59, 3}, Rate{63, 3}, Rate{2097, 5}},      // 34
    {Rate{57, 3}, Rate{59, 3}, Rate{2051, 5}},      // 35
    {Rate{56, 3}, Rate{59, 3}, Rate{1974, 5}},      // 36
    {Rate{54, 3}, Rate{56, 3}, Rate{1950, 5}},      // 37
    {Rate{53, 3}, Rate{56, 3}, Rate{1882, 5}},      // 38
    {Rate{51, 3}, Rate{53, 3}, Rate{1860, 5}},      // 39
    {Rate{50, 3}, Rate{53, 3}, Rate{1791, 5}},      // 40
    {Rate{49, 3}, Rate{50, 3}, Rate{1741, 5}},      // 41
    {Rate{48, 3}, Rate{50, 3}, Rate{1694, 5}},      // 42
    {Rate{47, 3}, Rate{48, 3}, Rate{1664, 5}},      // 43
    {Rate{45, 3}, Rate{46, 3}, Rate{1664, 5}},      // 44
    {Rate{44, 3}, Rate{46, 3}, Rate{1634, 5}},      // 45
    {Rate{43, 3}, Rate{44, 3}, Rate{1601, 5}},      // 46
    {Rate{43, 3}, Rate{44, 3}, Rate{1532, 5}},      // 47
    {Rate{42, 3}, Rate{44, 3}, Rate{1499, 5}},      // 48
    {Rate{41, 3}, Rate{42, 3}, Rate{1475, 5}},      // 49
    {Rate{40, 3}, Rate{42, 3}, Rate{1440, 5}},      // 50
    {Rate{39, 3}, Rate{40, 3}, Rate{1422, 5}},      // 51
    {Rate{38, 3}, Rate{39, 3}, Rate{1422, 5}},      // 52
    {Rate{38, 3}, Rate{39, 3}, Rate{1370, 5}},      // 53
    {Rate{37, 3}, Rate{38, 3}, Rate{1370, 5}},      // 54
    {Rate{36, 3}, Rate{38, 3}, Rate{1337, 5}},      // 55
    {Rate{36, 3}, Rate{38, 3}, Rate{1288, 5}},      // 56
    {Rate{35, 3}, Rate{36, 3}, Rate{1281, 5}},      // 57
    {Rate{34, 3}, Rate{35, 3}, Rate{1281, 5}},      // 58
    {Rate{34, 3}, Rate{35, 3}, Rate{1240, 5}},      // 59
    {Rate{33, 3}, Rate{34, 3}, Rate{1240, 5}},      // 60
    {Rate{33, 3}, Rate{34, 3}, Rate{1201, 5}},      // 61
    {Rate{32, 3}, Rate{33, 3}, Rate{1201, 5}},      // 62
    {Rate{32, 3}, Rate{33, 3}, Rate{1165, 5}},      // 63
    {Rate{31, 3}, Rate{32, 3}, Rate{1165, 5}},      // 64
    {Rate{31, 3}, Rate{32, 3}, Rate{1130, 5}},      // 65
    {Rate{30, 3}, Rate{31, 3}, Rate{1130, 5}},      // 66
    {Rate{30, 3}, Rate{31, 3}, Rate{1097, 5}},      // 67
    {Rate{29, 3}, Rate{30, 3}, Rate{1097, 5}},      // 68
    {Rate{29, 3}, Rate{30, 3}, Rate{1065, 5}},      // 69
    {Rate{29, 3}, Rate{30, 3}, Rate{1034, 5}},      // 70
    {Rate{28, 3}, Rate{29, 3}, Rate{1034, 5}},      // 71
    {Rate{28, 3}, Rate{29, 3}, Rate{1006, 5}},      // 72
    {Rate{27, 3}, Rate{27, 3}, Rate{1063, 5}},      // 73
    {Rate{27, 3}, Rate{27, 3}, Rate{1035, 5}},      // 74
    {Rate{27, 3}, Rate{27, 3}, Rate{1007, 5}},      // 75
    {Rate{26, 3}, Rate{27, 3}, Rate{980, 5}},       // 76
    {Rate{26, 3}, Rate{27, 3}, Rate{954, 5}},       // 77
    {Rate{26, 3}, Rate{27, 3}, Rate{929, 5}},       // 78
    {Rate{25, 3}, Rate{26, 3}, Rate{929, 5}},       // 79
    {Rate{25, 3}, Rate{26, 3}, Rate{907, 5}},       // 80
    {Rate{25, 3}, Rate{26, 3}, Rate{884, 5}},       // 81
    {Rate{24, 3}, Rate{24, 3}, Rate{929, 5}},       // 82
    {Rate{24, 3}, Rate{24, 3}, Rate{907, 5}},       // 83
    {Rate{24, 3}, Rate{24, 3}, Rate{885, 5}},       // 84
    {Rate{24, 3}, Rate{24, 3}, Rate{864, 5}},       // 85
    {Rate{23, 3}, Rate{23, 3}, Rate{885, 5}},       // 86
    {Rate{23, 3}, Rate{23, 3}, Rate{864, 5}},       // 87
    {Rate{23, 3}, Rate{23, 3}, Rate{844, 5}},       // 88
    {Rate{22, 3}, Rate{22, 3}, Rate{863, 5}},       // 89
    {Rate{22, 3}, Rate{22, 3}, Rate{844, 5}},       // 90
    {Rate{22, 3}, Rate{22, 3}, Rate{825, 5}},       // 91
    {Rate{22, 3}, Rate{22, 3}, Rate{807, 5}},       // 92
    {Rate{22, 3}, Rate{22, 3}, Rate{790, 5}},       // 93
    {Rate{21, 3}, Rate{21, 3}, Rate{807, 5}},       // 94
    {Rate{21, 3}, Rate{21, 3}, Rate{790, 5}},       // 95
    {Rate{21, 3}, Rate{21, 3}, Rate{773, 5}},       // 96
    {Rate{21, 3}, Rate{21, 3}, Rate{757, 5}},       // 97
    {Rate{20, 3}, Rate{20, 3}, Rate{773, 5}},       // 98
    {Rate{20, 3}, Rate{20, 3}, Rate{757, 5}},       // 99
    {Rate{20, 3}, Rate{20, 3}, Rate{742, 5}},       // 100
}};

}  // namespace

// Picks the table by the enum and returns the life's row by value. Example: Rate250 with life 4
// returns rate 0.625, revised 1.000 and guarantee 0.05274; the same life from Rate200 returns
// 0.500, 1.000 and 0.12499. A life of -1 or 101 gets the all-zero row from the guard below,
// exactly like lives 0 and 1 inside the tables, so a caller cannot tell an unknown life from a
// tabled zero, and a product with the guarantee rate comes out 0 in both cases.
DecliningBalanceRateRow decliningBalanceRates(DecliningBalanceTable table, int usefulLife)
{
    // A life the tables do not know gets no rates rather than a guessed row:
    // the schedule then shows no guarantee amount instead of a wrong one.
    if (usefulLife < 0 || usefulLife > kMaxDecliningBalanceLife)
        return {Rate{0, 3}, Rate{0, 3}, Rate{0, 5}};
    // Only Rate200 selects kTable200; every other enum value falls to kTable250. The reference
    // binds to the constexpr array itself, so no table is copied here.
    const auto& rows = table == DecliningBalanceTable::Rate200 ? kTable200 : kTable250;
    // The guard above leaves usefulLife within 0 .. kMaxDecliningBalanceLife, which is exactly the
    // array's index range, so the cast to size_t cannot wrap and the index never reaches past the
    // last row; the selected row is then returned as a copy.
    return rows[static_cast<std::size_t>(usefulLife)];
}

}  // namespace rendo
