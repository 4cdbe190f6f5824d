// Format writer: one line per case, format and items to the exact records written.
#include "frame/format.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using corvane::fortran_format::Format;
using corvane::fortran_format::FormatError;
using corvane::fortran_format::Item;
using Records = std::vector<std::string>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A single descriptor applied to one item: the one record it writes.
struct One {
  const char* format;
  Item item;
  const char* out;
};

// A format applied to a list of items: every record it writes.
struct Many {
  const char* format;
  std::vector<Item> items;
  Records out;
};

void check(const std::vector<One>& cases) {
  for (const One& c : cases) {
    SCOPED_TRACE(c.format);
    const Item items[] = {c.item};
    EXPECT_EQ(Format(c.format).write(items), Records{c.out});
  }
}

void check(const std::vector<Many>& cases) {
  for (const Many& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Format(c.format).write(c.items), c.out);
  }
}

// Identifier words and tag halves are 8-character items; A4 shows their first 4.
constexpr const char* kDelim = "\"       ";  // delimiter word: A1 prints its first character
constexpr const char* kWater1 = "WATE    ";
constexpr const char* kWater2 = "R       ";
constexpr const char* kEthanol1 = "ETHA    ";
constexpr const char* kEthanol2 = "NOL     ";

TEST(FormatInteger, RightJustifiedSignAndOverflow) {
  check(std::vector<One>{
      {"(I5)", 42, "   42"},
      {"(I5)", -42, "  -42"},
      {"(I3)", 0, "  0"},
      {"(I3)", 999, "999"},
      {"(I3)", 1000, "***"},
      {"(I3)", -99, "-99"},
      {"(I3)", -100, "***"},
      {"(I1)", -1, "*"},
      {"(I20)", std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
  });
}

TEST(FormatFixed, RoundsExactBinaryValueTiesToEven) {
  check(std::vector<One>{
      {"(F10.4)", 3.14159, "    3.1416"},
      {"(F5.2)", 0.125, " 0.12"},   // exact tie: to even
      {"(F5.2)", 0.375, " 0.38"},   // exact tie: to even
      {"(F4.1)", 0.25, " 0.2"},
      {"(F4.1)", 0.35, " 0.3"},     // 0.34999999999999997...
      {"(F5.2)", 2.675, " 2.67"},   // 2.67499999999999982...
      {"(F6.2)", 99.995, "100.00"}, // 99.99500000000000454...
      {"(F5.0)", 2.5, "   2."},
      {"(F5.0)", 3.5, "   4."},
      {"(F8.3)", -12.3456, " -12.346"},
  });
}

TEST(FormatFixed, NegativeZeroLeadingZeroAndOverflow) {
  check(std::vector<One>{
      {"(F6.2)", -0.001, " -0.00"},
      {"(F6.2)", -0.0, " -0.00"},
      {"(F5.2)", 0.001, " 0.00"},
      {"(F4.3)", 0.5, ".500"},    // no room for the 0
      {"(F5.3)", 0.5, "0.500"},
      {"(F5.3)", -0.5, "-.500"},
      {"(F4.3)", -0.5, "****"},
      {"(F2.0)", 0.4, "0."},      // the 0 stays when no digit would be left
      {"(F1.0)", 0.4, "*"},
      {"(F5.2)", 123.456, "*****"},
      {"(F6.2)", 123.456, "123.46"},
      {"(F5.2)", 99.995, "*****"},  // overflow by the carry of rounding
      {"(F8.2)", 1e300, "********"},
  });
}

TEST(FormatFixed, NonFiniteValues) {
  check(std::vector<One>{
      {"(F5.2)", kNaN, "  NaN"},
      {"(F2.1)", kNaN, "**"},
      {"(F9.2)", kInf, " Infinity"},
      {"(F7.2)", kInf, "    Inf"},
      {"(F3.1)", kInf, "Inf"},
      {"(F9.2)", -kInf, "-Infinity"},
      {"(F8.2)", -kInf, "    -Inf"},
      {"(F3.1)", -kInf, "***"},
  });
}

TEST(FormatExponent, SignificandExponentAndRoom) {
  check(std::vector<One>{
      {"(E12.5)", 298.15, " 0.29815E+03"},
      {"(E12.5)", 0.0, " 0.00000E+00"},
      {"(E11.5)", 0.0, "0.00000E+00"},
      {"(E12.5)", -1.0, "-0.10000E+01"},
      {"(E11.5)", -1.0, "-.10000E+01"},
      {"(E10.5)", -1.0, "**********"},
      {"(E11.5)", 1.0, "0.10000E+01"},
      {"(E10.5)", 1.0, ".10000E+01"},
      {"(E9.5)", 1.0, "*********"},
      {"(E12.5)", 1e-3, " 0.10000E-02"},
      {"(E12.5)", 9.999996, " 0.10000E+02"},  // rounding carries into the exponent
      {"(E10.2)", 0.125, "  0.12E+00"},       // exact tie: to even
      {"(E10.2)", 0.375, "  0.38E+00"},
      {"(E8.1)", 0.35, " 0.3E+00"},           // 0.34999999999999997...
  });
}

TEST(FormatExponent, ThreeDigitExponentsDropTheE) {
  check(std::vector<One>{
      {"(E12.5)", 1e98, " 0.10000E+99"},
      {"(E12.5)", 1e99, " 0.10000+100"},
      {"(E12.5)", 1e100, " 0.10000+101"},
      {"(E11.5)", 1e100, "0.10000+101"},
      {"(E12.5)", 1e-100, " 0.10000E-99"},
      {"(E12.5)", 1e-101, " 0.10000-100"},
      {"(E12.5)", -1e-101, "-0.10000-100"},
      {"(E12.5)", 1.7976931348623157e308, " 0.17977+309"},
      {"(E13.5)", 4.9406564584124654e-324, "  0.49407-323"},
  });
}

TEST(FormatExponent, NonFiniteValues) {
  check(std::vector<One>{
      {"(E12.5)", kNaN, "         NaN"},
      {"(E12.5)", kInf, "    Infinity"},
      {"(E12.5)", -kInf, "   -Infinity"},
      {"(E4.1)", -kInf, "-Inf"},
      {"(E2.1)", kInf, "**"},
  });
}

TEST(FormatCharacter, WidthAgainstItemLength) {
  check(std::vector<One>{
      {"(A4)", "GM20    ", "GM20"},
      {"(A8)", "GM20    ", "GM20    "},
      {"(A10)", "GM20    ", "  GM20    "},
      {"(A)", "GM20    ", "GM20    "},
      {"(A)", "", ""},
      {"(A1)", kDelim, "\""},
  });
  check(std::vector<Many>{
      {"(1X,2A4)", {"GM20    ", "C       "}, {" GM20C   "}},
      {"(A1,2A4,A1)", {kDelim, kWater1, kWater2, kDelim}, {"\"WATER   \""}},
  });
}

// A data descriptor given an item of the wrong kind writes asterisks over its width.
TEST(FormatMismatch, WrongItemKindWritesAsterisks) {
  check(std::vector<One>{
      {"(I3)", 1.5, "***"},
      {"(I3)", "ab", "***"},
      {"(F6.2)", 1, "******"},
      {"(E12.5)", "abc", "************"},
      {"(A4)", 7, "****"},
      {"(A)", 7, "*"},
  });
}

TEST(FormatText, QuotesBlanksAndSlashes) {
  check(std::vector<Many>{
      {"('it''s')", {}, {"it's"}},
      {"('')", {}, {""}},
      {"(\"say \"\"hi\"\"\")", {}, {"say \"hi\""}},
      {"('a b  c ')", {}, {"a b  c "}},   // blanks inside quotes are text
      {"( I 3 , 'x' )", {1}, {"  1x"}},  // blanks outside quotes carry no meaning
      {"(i3,f5.1)", {1, 2.0}, {"  1  2.0"}},
      {"(3X,'a')", {}, {"   a"}},
      {"('a',2X,'b')", {}, {"a  b"}},
      {"('a',2X)", {}, {"a"}},  // X alone does not extend a record
      {"('a',/,'b')", {}, {"a", "b"}},
      {"('a'/'b')", {}, {"a", "b"}},
      {"('a',2/,'b')", {}, {"a", "", "b"}},
      {"(/)", {}, {"", ""}},
      {"(I3,/)", {5}, {"  5", ""}},
      {"()", {}, {""}},
  });
}

TEST(FormatRepeat, CountsAndNestedGroups) {
  check(std::vector<Many>{
      {"(3I2)", {1, 2, 3}, {" 1 2 3"}},
      {"(2F4.1)", {1.0, -1.0}, {" 1.0-1.0"}},
      {"(3(I2,1X))", {1, 2, 3}, {" 1  2  3"}},
      {"(2(I1,2('a')))", {1, 2}, {"1aa2aa"}},
      {"(2(I1,2(I1,'-')))", {1, 2, 3, 4, 5, 6}, {"12-3-45-6-"}},
      {"(2('<',2(A1),'>'),I2)", {"a", "b", "c", "d", 9}, {"<ab><cd> 9"}},
  });
}

// Output stops at the first data descriptor without an item; text before it is written.
TEST(FormatItemsRunOut, StopsAtDataDescriptor) {
  check(std::vector<Many>{
      {"('a',I2,'b',I2,'c')", {1}, {"a 1b"}},
      {"(2(I1,'x'))", {7}, {"7x"}},
      {"(I3)", {}, {""}},
      {"('hdr',I3,'tail')", {}, {"hdr"}},
      {"(I1,/,I1,/,I1)", {1, 2}, {"1", "2", ""}},
  });
}

TEST(FormatReversion, RestartsOnNewRecord) {
  check(std::vector<Many>{
      {"(I2,I2)", {1, 2, 3}, {" 1 2", " 3"}},
      {"('[',I1,']')", {1, 2, 3}, {"[1]", "[2]", "[3]"}},
      // From the last top-level group, repeat count included, to the end of the format.
      {"('H',(I1,'-'),'E')", {1, 2, 3}, {"H1-E", "2-E", "3-E"}},
      {"(I1,2(I1,1X),'|')", {1, 2, 3, 4, 5, 6, 7}, {"12 3 |", "4 5 |", "6 7 |"}},
      // The outer group, not the nested one.
      {"(I1,2(I1,(I1)),'|')", {1, 2, 3, 4, 5, 6, 7}, {"12345|", "67"}},
      {"(3(I2,1X))", {1, 2, 3, 4}, {" 1  2  3", " 4"}},
  });
}

// Items left over but nothing in the format (or in the part reversion restarts at) that
// would take them: the format runs once instead of looping.
TEST(FormatReversion, NoDataDescriptorsStops) {
  check(std::vector<Many>{
      {"('a')", {1, 2}, {"a"}},
      {"(/,'a')", {1}, {"", "a"}},
      {"(I1,2('x'))", {1, 2}, {"1xx"}},
  });
}

TEST(FormatTrace, HeaderRecords) {
  check(std::vector<Many>{
      {"(/,1X,2A4)", {"GM20    ", "C       "}, {"", " GM20C   "}},
      {"(/,1X,2A4)", {"GM19    ", "        "}, {"", " GM19    "}},
      {"(2X,13X,'T=',E13.5,10X,'KCAL=',I5)",
       {298.15, 3},
       {"               T=  0.29815E+03          KCAL=    3"}},
      {"(2X,13X,'T=',E13.5,10X,'KCAL=',I5)",
       {-1e100, -12345},
       {"               T= -0.10000+101          KCAL=*****"}},
  });
}

TEST(FormatTrace, ComponentRecordsByReversion) {
  const char* record =
      "(2X,'      X(',I4,')=',E12.5,'   GAMA(',I4,')=',E12.5,'  DGAMA(',I4,')=',E12.5,"
      "'    IDX(',I4,')=',I4)";
  check(std::vector<Many>{
      {record,
       {1, 0.25, 1, -0.5, 1, 1e-3, 1, 7, 2, 0.75, 2, 0.125, 2, -2e-4, 2, 3},
       {"        X(   1)= 0.25000E+00   GAMA(   1)=-0.50000E+00  DGAMA(   1)= 0.10000E-02"
        "    IDX(   1)=   7",
        "        X(   2)= 0.75000E+00   GAMA(   2)= 0.12500E+00  DGAMA(   2)=-0.20000E-03"
        "    IDX(   2)=   3"}},
  });
}

TEST(FormatMessages, Uniquac) {
  check(std::vector<Many>{
      {"(6X,'GMUQR (DATA SET ',I3,') MISSING FOR COMPONENT ',2A4)",
       {12, kWater1, kWater2},
       {"      GMUQR (DATA SET  12) MISSING FOR COMPONENT WATER   "}},
      {"(6X,'ACTIVITY COEFFICIENT MODEL GMUQUAC HAS UNACCEPTABLE ','INPUT PARAMETERS:',/,6X,"
       "'GMUQR (DATA SET ',I3,') FOR COMPONENT ',A1,2A4,A1,'EQUALS 0D0',/,6X,"
       "'ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR VOLUME','PARAMETER')",
       {1, kDelim, kWater1, kWater2, kDelim},
       {"      ACTIVITY COEFFICIENT MODEL GMUQUAC HAS UNACCEPTABLE INPUT PARAMETERS:",
        "      GMUQR (DATA SET   1) FOR COMPONENT \"WATER   \"EQUALS 0D0",
        "      ZERO INPUT VALUE NOT ALLOWED AS MOLECULAR VOLUMEPARAMETER"}},
      {"(6X,'TAUIJ IN ACTIVITY COEFFICIENT MODEL GMUQUAC IS ','EQUAL TO ZERO',/,6X,"
       "'FOR (DATA SET ',I3,') COMPONENTS ',A1,2A4,A1,' AND ',A1,2A4,A1,' AT ',/,6X,"
       "'TEMPERTURE = ',F8.2,' K.  PLEASE CHECK YOUR UNIQ ','PARAMETERS.')",
       {2, kDelim, kEthanol1, kEthanol2, kDelim, kDelim, kWater1, kWater2, kDelim, 298.15},
       {"      TAUIJ IN ACTIVITY COEFFICIENT MODEL GMUQUAC IS EQUAL TO ZERO",
        "      FOR (DATA SET   2) COMPONENTS \"ETHANOL \" AND \"WATER   \" AT ",
        "      TEMPERTURE =   298.15 K.  PLEASE CHECK YOUR UNIQ PARAMETERS."}},
  });
}

TEST(FormatMessages, Unifac) {
  check(std::vector<Many>{
      {"(6X,'ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING ','PARAMETERS:',/,6X,"
       "'UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,'),',/,6X,"
       "'MISSING FOR ALL COMPONENTS; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,"
       "'DEFAULTS NOT FOUND IN DATA BANK')",
       {1},
       {"      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:",
        "      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   1),",
        "      MISSING FOR ALL COMPONENTS; NO UFGRP PARAMETERS SUPPLIED BY USER;",
        "      DEFAULTS NOT FOUND IN DATA BANK"}},
      {"(6X,'UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, ','UFGRP (DATA SET ',I3,');',/,6X,"
       "'MISSING FOR COMPONENT ',A1,2A4,A1,'; NO UFGRP ','PARAMETERS SUPPLIED BY USER;',/,6X,"
       "'DEFAULTS NOT FOUND IN DATA BANK')",
       {3, kDelim, kWater1, kWater2, kDelim},
       {"      UNIFAC GROUP STRUCTURAL INFORMATION PARAMETER, UFGRP (DATA SET   3);",
        "      MISSING FOR COMPONENT \"WATER   \"; NO UFGRP PARAMETERS SUPPLIED BY USER;",
        "      DEFAULTS NOT FOUND IN DATA BANK"}},
      {"(6X,'ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING ','PARAMETERS:',/,6X,"
       "'GMUFQ (DATA SET ',I3,') MISSING FOR GROUP ',2A4)",
       {1, "CH3     ", "        "},
       {"      ACTIVITY COEFFICIENT MODEL GMUFR4 HAS MISSING PARAMETERS:",
        "      GMUFQ (DATA SET   1) MISSING FOR GROUP CH3     "}},
  });
}

TEST(FormatMessages, ChienNull) {
  check(std::vector<Many>{
      {"(6X,'CHIEN-NULL SUB-MODEL SELECTION FLAG (ICHNUL) FOR ','COMPONENTS ',/,6X,"
       "A1,2A4,A1,'-',A1,2A4,A1,' IS NOT SYMMETRIC; ','VALUE USED = ',I5)",
       {kDelim, kWater1, kWater2, kDelim, kDelim, kEthanol1, kEthanol2, kDelim, 1},
       {"      CHIEN-NULL SUB-MODEL SELECTION FLAG (ICHNUL) FOR COMPONENTS ",
        "      \"WATER   \"-\"ETHANOL \" IS NOT SYMMETRIC; VALUE USED =     1"}},
      {"(6X,'NRTL PARAMETERS FOR COMPONENTS',1X,A1,2A4,A1,'-',A1,2A4,A1,/,6X,"
       "'HAVE NON-ZERO FIFTH AND SIXTH ELEMENTS.',' THE CHIEN-NULL NRTL SUB-MODEL',/,6X,"
       "'CAN ONLY ACCEPT',' NON-ZERO VALUES FOR THE FIRST FOUR VECTOR ELEMENTS.')",
       {kDelim, kWater1, kWater2, kDelim, kDelim, kEthanol1, kEthanol2, kDelim},
       {"      NRTL PARAMETERS FOR COMPONENTS \"WATER   \"-\"ETHANOL \"",
        "      HAVE NON-ZERO FIFTH AND SIXTH ELEMENTS. THE CHIEN-NULL NRTL SUB-MODEL",
        "      CAN ONLY ACCEPT NON-ZERO VALUES FOR THE FIRST FOUR VECTOR ELEMENTS."}},
  });
}

TEST(FormatHelpers, SingleDescriptors) {
  EXPECT_EQ(corvane::fortran_format::edit_i(-7, 3), " -7");
  EXPECT_EQ(corvane::fortran_format::edit_f(0.125, 5, 2), " 0.12");
  EXPECT_EQ(corvane::fortran_format::edit_e(1e100, 11, 5), "0.10000+101");
  EXPECT_EQ(corvane::fortran_format::edit_a("GM20    ", -1), "GM20    ");
  EXPECT_EQ(corvane::fortran_format::edit_a("GM20    ", 2), "GM");
}

TEST(FormatErrors, MalformedFormatsThrow) {
  for (const char* bad : {
           "", "I3", "(I3", "(I3))", "(I3)x", "(I3,)", "(,I3)", "(I3 I4)", "(Q3)", "(I)",
           "(I0)", "(F5)", "(F5.)", "(F.2)", "(E10.0)", "(0I3)", "(X)", "(0X)", "('abc)",
           "(3'ab')", "(2(I3)", "(A0)", "(I999999)", "(T5)", "(1P,E12.5)", "(I3,,I4)"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(Format{bad}, FormatError);
  }
}

}  // namespace
