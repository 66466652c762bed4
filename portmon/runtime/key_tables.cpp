// The exported tables that name spooler, device-mode and event values. Each
// ends with the row of value 0xFFFFFFFF named "-1"; lookups use the table's
// length (see value_names.cpp), since a real row may have that value.
#include "portmon/runtime/key_tables.h"

namespace {
// The end row appended to every table, so ExportedKeyTables subtracts one from each array size.
// Its value 0xFFFFFFFF is also what static_cast<DWORD>(-1) yields, so it equals the first row of
// keystrDevmode_dmPrintQuality. That is why a scan must stop at the count rather than at this
// value.
constexpr OU_KEY_STR_tag kEnd{0xFFFFFFFF, u"-1"};
}  // namespace

// Names the single bits 0x4000 through 0x800000, one row per bit, each twice the one before.
// Nothing below 0x4000 has a name here, so a flags value of 0x3 matches no row. There are ten
// named rows, so the exported count is 10.
const OU_KEY_STR_tag keystrPrinterInfo1Flags[] = {
    {0x4000, u"PRINTER_ENUM_EXPAND"},
    {0x8000, u"PRINTER_ENUM_CONTAINER"},
    {0x10000, u"PRINTER_ENUM_ICON1"},
    {0x20000, u"PRINTER_ENUM_ICON2"},
    {0x40000, u"PRINTER_ENUM_ICON3"},
    {0x80000, u"PRINTER_ENUM_ICON4"},
    {0x100000, u"PRINTER_ENUM_ICON5"},
    {0x200000, u"PRINTER_ENUM_ICON6"},
    {0x400000, u"PRINTER_ENUM_ICON7"},
    {0x800000, u"PRINTER_ENUM_ICON8"},
    kEnd,
};

// Fourteen single-bit rows cover every bit from 0x1 to 0x2000. They are not in value order (0x4
// comes before 0x2, and 0x1 sits seventh), so a reader of this table cannot rely on sorted values.
const OU_KEY_STR_tag keystrPrinterInfo2Attributes[] = {
    {0x4, u"PRINTER_ATTRIBUTE_DEFAULT"},
    {0x2, u"PRINTER_ATTRIBUTE_DIRECT"},
    {0x200, u"PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST"},
    {0x800, u"PRINTER_ATTRIBUTE_ENABLE_BIDI"},
    {0x80, u"PRINTER_ATTRIBUTE_ENABLE_DEVQ"},
    {0x100, u"PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS"},
    {0x1, u"PRINTER_ATTRIBUTE_QUEUED"},
    {0x8, u"PRINTER_ATTRIBUTE_SHARED"},
    {0x400, u"PRINTER_ATTRIBUTE_WORK_OFFLINE"},
    {0x2000, u"PRINTER_ATTRIBUTE_PUBLISHED"},
    {0x10, u"PRINTER_ATTRIBUTE_NETWORK"},
    {0x20, u"PRINTER_ATTRIBUTE_HIDDEN"},
    {0x40, u"PRINTER_ATTRIBUTE_LOCAL"},
    {0x1000, u"PRINTER_ATTRIBUTE_RAW_ONLY"},
    kEnd,
};

// Only two attribute bits, 0x40 and 0x10, are named at this level; any other bit in the value
// matches no row.
const OU_KEY_STR_tag keystrPrinterInfo4Attributes[] = {
    {0x40, u"PRINTER_ATTRIBUTE_LOCAL"},
    {0x10, u"PRINTER_ATTRIBUTE_NETWORK"},
    kEnd,
};

// Row for row the same as keystrPrinterInfo2Attributes, but kept as a separate array, so an edit
// to one table does not reach the other.
const OU_KEY_STR_tag keystrPrinterInfo5Attributes[] = {
    {0x4, u"PRINTER_ATTRIBUTE_DEFAULT"},
    {0x2, u"PRINTER_ATTRIBUTE_DIRECT"},
    {0x200, u"PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST"},
    {0x800, u"PRINTER_ATTRIBUTE_ENABLE_BIDI"},
    {0x80, u"PRINTER_ATTRIBUTE_ENABLE_DEVQ"},
    {0x100, u"PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS"},
    {0x1, u"PRINTER_ATTRIBUTE_QUEUED"},
    {0x8, u"PRINTER_ATTRIBUTE_SHARED"},
    {0x400, u"PRINTER_ATTRIBUTE_WORK_OFFLINE"},
    {0x2000, u"PRINTER_ATTRIBUTE_PUBLISHED"},
    {0x10, u"PRINTER_ATTRIBUTE_NETWORK"},
    {0x20, u"PRINTER_ATTRIBUTE_HIDDEN"},
    {0x40, u"PRINTER_ATTRIBUTE_LOCAL"},
    {0x1000, u"PRINTER_ATTRIBUTE_RAW_ONLY"},
    kEnd,
};

// Twenty-three single-bit rows name every bit from 0x1 through 0x400000 exactly once, not in value
// order. A combined status such as 0x402 equals no single row; it is the 0x400 row plus the 0x2
// row.
const OU_KEY_STR_tag keystrPrinterInfo6dwStatus[] = {
    {0x200, u"PRINTER_STATUS_BUSY"},
    {0x400000, u"PRINTER_STATUS_DOOR_OPEN"},
    {0x2, u"PRINTER_STATUS_ERROR"},
    {0x8000, u"PRINTER_STATUS_INITIALIZING"},
    {0x100, u"PRINTER_STATUS_IO_ACTIVE"},
    {0x20, u"PRINTER_STATUS_MANUAL_FEED"},
    {0x40000, u"PRINTER_STATUS_NO_TONER"},
    {0x1000, u"PRINTER_STATUS_NOT_AVAILABLE"},
    {0x80, u"PRINTER_STATUS_OFFLINE"},
    {0x200000, u"PRINTER_STATUS_OUT_OF_MEMORY"},
    {0x800, u"PRINTER_STATUS_OUTPUT_BIN_FULL"},
    {0x80000, u"PRINTER_STATUS_PAGE_PUNT"},
    {0x8, u"PRINTER_STATUS_PAPER_JAM"},
    {0x10, u"PRINTER_STATUS_PAPER_OUT"},
    {0x40, u"PRINTER_STATUS_PAPER_PROBLEM"},
    {0x1, u"PRINTER_STATUS_PAUSED"},
    {0x4, u"PRINTER_STATUS_PENDING_DELETION"},
    {0x400, u"PRINTER_STATUS_PRINTING"},
    {0x4000, u"PRINTER_STATUS_PROCESSING"},
    {0x20000, u"PRINTER_STATUS_TONER_LOW"},
    {0x100000, u"PRINTER_STATUS_USER_INTERVENTION"},
    {0x2000, u"PRINTER_STATUS_WAITING"},
    {0x10000, u"PRINTER_STATUS_WARMING_UP"},
    kEnd,
};

// Holds the values 0x1, 0x4, 0x2, 0x80000000 and 0x8. The top-bit row sits among the small ones,
// so a combined value such as 0x80000001 is the 0x80000000 row plus the 0x1 row.
const OU_KEY_STR_tag keystrPrinterInfo7dwAction[] = {
    {0x1, u"DSPRINT_PUBLISH"},
    {0x4, u"DSPRINT_UNPUBLISH"},
    {0x2, u"DSPRINT_UPDATE"},
    {0x80000000, u"DSPRINT_PENDING"},
    {0x8, u"DSPRINT_REPUBLISH"},
    kEnd,
};

// Twenty-eight single-bit rows name every bit from 0x1 through 0x10000000 except 0x80. The rows
// are out of value order (0x40 comes after 0x200000), so nothing reading them may assume ascending
// values.
const OU_KEY_STR_tag keystrDevmode_dmFields[] = {
    {0x1, u"DM_ORIENTATION"},
    {0x2, u"DM_PAPERSIZE"},
    {0x4, u"DM_PAPERLENGTH"},
    {0x8, u"DM_PAPERWIDTH"},
    {0x10, u"DM_SCALE"},
    {0x100, u"DM_COPIES"},
    {0x200, u"DM_DEFAULTSOURCE"},
    {0x400, u"DM_PRINTQUALITY"},
    {0x20, u"DM_POSITION"},
    {0x800, u"DM_COLOR"},
    {0x1000, u"DM_DUPLEX"},
    {0x2000, u"DM_YRESOLUTION"},
    {0x4000, u"DM_TTOPTION"},
    {0x8000, u"DM_COLLATE"},
    {0x10000, u"DM_FORMNAME"},
    {0x20000, u"DM_LOGPIXELS"},
    {0x40000, u"DM_BITSPERPEL"},
    {0x80000, u"DM_PELSWIDTH"},
    {0x100000, u"DM_PELSHEIGHT"},
    {0x200000, u"DM_DISPLAYFLAGS"},
    {0x40, u"DM_NUP"},
    {0x400000, u"DM_DISPLAYFREQUENCY"},
    {0x800000, u"DM_ICMMETHOD"},
    {0x1000000, u"DM_ICMINTENT"},
    {0x2000000, u"DM_MEDIATYPE"},
    {0x4000000, u"DM_DITHERTYPE"},
    {0x8000000, u"DM_PANNINGWIDTH"},
    {0x10000000, u"DM_PANNINGHEIGHT"},
    kEnd,
};

// These are plain values, not bits: 1 and 2 each name one orientation, and 0 or 3 name nothing.
const OU_KEY_STR_tag keystrDevmode_dmOrientation[] = {
    {1, u"DMORIENT_PORTRAIT"},
    {2, u"DMORIENT_LANDSCAPE"},
    kEnd,
};

// Holds the values 1 through 118 with no gaps or repeats, each at index value minus one: 9 is row
// 8 and 70 is row 69. The array holds 119 rows including the end row, so its exported count is
// 118.
const OU_KEY_STR_tag keystrDevmode_dmPaperSize[] = {
    {1, u"DMPAPER_LETTER"},
    {2, u"DMPAPER_LETTERSMALL"},
    {3, u"DMPAPER_TABLOID"},
    {4, u"DMPAPER_LEDGER"},
    {5, u"DMPAPER_LEGAL"},
    {6, u"DMPAPER_STATEMENT"},
    {7, u"DMPAPER_EXECUTIVE"},
    {8, u"DMPAPER_A3"},
    {9, u"DMPAPER_A4"},
    {10, u"DMPAPER_A4SMALL"},
    {11, u"DMPAPER_A5"},
    {12, u"DMPAPER_B4"},
    {13, u"DMPAPER_B5"},
    {14, u"DMPAPER_FOLIO"},
    {15, u"DMPAPER_QUARTO"},
    {16, u"DMPAPER_10X14"},
    {17, u"DMPAPER_11X17"},
    {18, u"DMPAPER_NOTE"},
    {19, u"DMPAPER_ENV_9"},
    {20, u"DMPAPER_ENV_10"},
    {21, u"DMPAPER_ENV_11"},
    {22, u"DMPAPER_ENV_12"},
    {23, u"DMPAPER_ENV_14"},
    {24, u"DMPAPER_CSHEET"},
    {25, u"DMPAPER_DSHEET"},
    {26, u"DMPAPER_ESHEET"},
    {27, u"DMPAPER_ENV_DL"},
    {28, u"DMPAPER_ENV_C5"},
    {29, u"DMPAPER_ENV_C3"},
    {30, u"DMPAPER_ENV_C4"},
    {31, u"DMPAPER_ENV_C6"},
    {32, u"DMPAPER_ENV_C65"},
    {33, u"DMPAPER_ENV_B4"},
    {34, u"DMPAPER_ENV_B5"},
    {35, u"DMPAPER_ENV_B6"},
    {36, u"DMPAPER_ENV_ITALY"},
    {37, u"DMPAPER_ENV_MONARCH"},
    {38, u"DMPAPER_ENV_PERSONAL"},
    {39, u"DMPAPER_FANFOLD_US"},
    {40, u"DMPAPER_FANFOLD_STD_GERMAN"},
    {41, u"DMPAPER_FANFOLD_LGL_GERMAN"},
    {42, u"DMPAPER_ISO_B4"},
    {43, u"DMPAPER_JAPANESE_POSTCARD"},
    {44, u"DMPAPER_9X11"},
    {45, u"DMPAPER_10X11"},
    {46, u"DMPAPER_15X11"},
    {47, u"DMPAPER_ENV_INVITE"},
    {48, u"DMPAPER_RESERVED_48"},
    {49, u"DMPAPER_RESERVED_49"},
    {50, u"DMPAPER_LETTER_EXTRA"},
    {51, u"DMPAPER_LEGAL_EXTRA"},
    {52, u"DMPAPER_TABLOID_EXTRA"},
    {53, u"DMPAPER_A4_EXTRA"},
    {54, u"DMPAPER_LETTER_TRANSVERSE"},
    {55, u"DMPAPER_A4_TRANSVERSE"},
    {56, u"DMPAPER_LETTER_EXTRA_TRANSVERSE"},
    {57, u"DMPAPER_A_PLUS"},
    {58, u"DMPAPER_B_PLUS"},
    {59, u"DMPAPER_LETTER_PLUS"},
    {60, u"DMPAPER_A4_PLUS"},
    {61, u"DMPAPER_A5_TRANSVERSE"},
    {62, u"DMPAPER_B5_TRANSVERSE"},
    {63, u"DMPAPER_A3_EXTRA"},
    {64, u"DMPAPER_A5_EXTRA"},
    {65, u"DMPAPER_B5_EXTRA"},
    {66, u"DMPAPER_A2"},
    {67, u"DMPAPER_A3_TRANSVERSE"},
    {68, u"DMPAPER_A3_EXTRA_TRANSVERSE"},
    {69, u"DMPAPER_DBL_JAPANESE_POSTCARD"},
    {70, u"DMPAPER_A6"},
    {71, u"DMPAPER_JENV_KAKU2"},
    {72, u"DMPAPER_JENV_KAKU3"},
    {73, u"DMPAPER_JENV_CHOU3"},
    {74, u"DMPAPER_JENV_CHOU4"},
    {75, u"DMPAPER_LETTER_ROTATED"},
    {76, u"DMPAPER_A3_ROTATED"},
    {77, u"DMPAPER_A4_ROTATED"},
    {78, u"DMPAPER_A5_ROTATED"},
    {79, u"DMPAPER_B4_JIS_ROTATED"},
    {80, u"DMPAPER_B5_JIS_ROTATED"},
    {81, u"DMPAPER_JAPANESE_POSTCARD_ROTATED"},
    {82, u"DMPAPER_DBL_JAPANESE_POSTCARD_ROTATED"},
    {83, u"DMPAPER_A6_ROTATED"},
    {84, u"DMPAPER_JENV_KAKU2_ROTATED"},
    {85, u"DMPAPER_JENV_KAKU3_ROTATED"},
    {86, u"DMPAPER_JENV_CHOU3_ROTATED"},
    {87, u"DMPAPER_JENV_CHOU4_ROTATED"},
    {88, u"DMPAPER_B6_JIS"},
    {89, u"DMPAPER_B6_JIS_ROTATED"},
    {90, u"DMPAPER_12X11"},
    {91, u"DMPAPER_JENV_YOU4"},
    {92, u"DMPAPER_JENV_YOU4_ROTATED"},
    {93, u"DMPAPER_P16K"},
    {94, u"DMPAPER_P32K"},
    {95, u"DMPAPER_P32KBIG"},
    {96, u"DMPAPER_PENV_1"},
    {97, u"DMPAPER_PENV_2"},
    {98, u"DMPAPER_PENV_3"},
    {99, u"DMPAPER_PENV_4"},
    {100, u"DMPAPER_PENV_5"},
    {101, u"DMPAPER_PENV_6"},
    {102, u"DMPAPER_PENV_7"},
    {103, u"DMPAPER_PENV_8"},
    {104, u"DMPAPER_PENV_9"},
    {105, u"DMPAPER_PENV_10"},
    {106, u"DMPAPER_P16K_ROTATED"},
    {107, u"DMPAPER_P32K_ROTATED"},
    {108, u"DMPAPER_P32KBIG_ROTATED"},
    {109, u"DMPAPER_PENV_1_ROTATED"},
    {110, u"DMPAPER_PENV_2_ROTATED"},
    {111, u"DMPAPER_PENV_3_ROTATED"},
    {112, u"DMPAPER_PENV_4_ROTATED"},
    {113, u"DMPAPER_PENV_5_ROTATED"},
    {114, u"DMPAPER_PENV_6_ROTATED"},
    {115, u"DMPAPER_PENV_7_ROTATED"},
    {116, u"DMPAPER_PENV_8_ROTATED"},
    {117, u"DMPAPER_PENV_9_ROTATED"},
    {118, u"DMPAPER_PENV_10_ROTATED"},
    kEnd,
};

// Two rows share the value 1 (DMBIN_UPPER and DMBIN_ONLYONE), so a value-to-name lookup meets two
// candidates for 1, and which one it reports rests on how the lookup scans. The values 12 and 13
// have no row.
const OU_KEY_STR_tag keystrDevmode_dmDefaultSource[] = {
    {1, u"DMBIN_UPPER"},
    {1, u"DMBIN_ONLYONE"},
    {2, u"DMBIN_LOWER"},
    {3, u"DMBIN_MIDDLE"},
    {4, u"DMBIN_MANUAL"},
    {5, u"DMBIN_ENVELOPE"},
    {6, u"DMBIN_ENVMANUAL"},
    {7, u"DMBIN_AUTO"},
    {8, u"DMBIN_TRACTOR"},
    {9, u"DMBIN_SMALLFMT"},
    {10, u"DMBIN_LARGEFMT"},
    {11, u"DMBIN_LARGECAPACITY"},
    {14, u"DMBIN_CASSETTE"},
    {15, u"DMBIN_FORMSOURCE"},
    kEnd,
};

// The values are negative numbers stored as DWORD: -1 becomes 0xFFFFFFFF and -4 becomes
// 0xFFFFFFFC. The first row therefore equals kEnd, so the array holds two rows of 0xFFFFFFFF, and
// only the count of 4 tells the real row from the end row.
const OU_KEY_STR_tag keystrDevmode_dmPrintQuality[] = {
    {static_cast<DWORD>(-1), u"DMRES_DRAFT"},
    {static_cast<DWORD>(-2), u"DMRES_LOW"},
    {static_cast<DWORD>(-3), u"DMRES_MEDIUM"},
    {static_cast<DWORD>(-4), u"DMRES_HIGH"},
    kEnd,
};

// Holds only the end row, so its exported count is 1 - 1 = 0 and no value gets a name from it.
const OU_KEY_STR_tag keystrDevmode_dmDisplayOrientation[] = {
    kEnd,
};

// Also holds only the end row, so its count is 0 as well.
const OU_KEY_STR_tag keystrDevmode_dmDisplayFixedOutput[] = {
    kEnd,
};

const OU_KEY_STR_tag keystrDevmode_dmColor[] = {
    {1, u"DMCOLOR_MONOCHROME"},
    {2, u"DMCOLOR_COLOR"},
    kEnd,
};

const OU_KEY_STR_tag keystrDevmode_dmDuplex[] = {
    {1, u"DMDUP_SIMPLEX"},
    {2, u"DMDUP_VERTICAL"},
    {3, u"DMDUP_HORIZONTAL"},
    kEnd,
};

const OU_KEY_STR_tag keystrDevmode_dmTTOption[] = {
    {1, u"DMTT_BITMAP"},
    {2, u"DMTT_DOWNLOAD"},
    {3, u"DMTT_SUBDEV"},
    {4, u"DMTT_DOWNLOAD_OUTLINE"},
    kEnd,
};

// Along with keystrJobInfo1Priority, this is one of two tables with a row for 0, so a zero collate
// setting has a name; in the other tables 0 matches nothing.
const OU_KEY_STR_tag keystrDevmode_dmCollate[] = {
    {0, u"DMCOLLATE_FALSE"},
    {1, u"DMCOLLATE_TRUE"},
    kEnd,
};

// Only the value 4 is named; any other bit of the flags has no row.
const OU_KEY_STR_tag keystrDevmode_dmDisplayFlags[] = {
    {4, u"DMDISPLAYFLAGS_TEXTMODE"},
    kEnd,
};

const OU_KEY_STR_tag keystrDevmode_dmNup[] = {
    {1, u"DMNUP_SYSTEM"},
    {2, u"DMNUP_ONEUP"},
    kEnd,
};

const OU_KEY_STR_tag keystrDevmode_dmICMMethod[] = {
    {1, u"DMICMMETHOD_NONE"},
    {2, u"DMICMMETHOD_SYSTEM"},
    {3, u"DMICMMETHOD_DRIVER"},
    {4, u"DMICMMETHOD_DEVICE"},
    kEnd,
};

const OU_KEY_STR_tag keystrDevmode_dmICMIntent[] = {
    {1, u"DMICM_SATURATE"},
    {2, u"DMICM_CONTRAST"},
    {3, u"DMICM_COLORIMETRIC"},
    {4, u"DMICM_ABS_COLORIMETRIC"},
    kEnd,
};

const OU_KEY_STR_tag keystrDevmode_dmMediaType[] = {
    {1, u"DMMEDIA_STANDARD"},
    {2, u"DMMEDIA_TRANSPARENCY"},
    {3, u"DMMEDIA_GLOSSY"},
    kEnd,
};

// Holds the values 1 through 10 with no gaps, at index value minus one. Values 6 to 9 carry
// reserved names but are real rows, so a value of 7 does get a name.
const OU_KEY_STR_tag keystrDevmode_dmDitherType[] = {
    {1, u"DMDITHER_NONE"},
    {2, u"DMDITHER_COARSE"},
    {3, u"DMDITHER_FINE"},
    {4, u"DMDITHER_LINEART"},
    {5, u"DMDITHER_ERRORDIFFUSION"},
    {6, u"DMDITHER_RESERVED6"},
    {7, u"DMDITHER_RESERVED7"},
    {8, u"DMDITHER_RESERVED8"},
    {9, u"DMDITHER_RESERVED9"},
    {10, u"DMDITHER_GRAYSCALE"},
    kEnd,
};

// The values come from the PRINTER_CHANGE_* constants rather than literals, so this table follows
// wherever those constants are defined, and each row is named after its constant.
const OU_KEY_STR_tag keystrPrinterChange[] = {
    {PRINTER_CHANGE_ADD_PRINTER, u"PRINTER_CHANGE_ADD_PRINTER"},
    {PRINTER_CHANGE_SET_PRINTER, u"PRINTER_CHANGE_SET_PRINTER"},
    {PRINTER_CHANGE_DELETE_PRINTER, u"PRINTER_CHANGE_DELETE_PRINTER"},
    {PRINTER_CHANGE_FAILED_CONNECTION_PRINTER, u"PRINTER_CHANGE_FAILED_CONNECTION_PRINTER"},
    {PRINTER_CHANGE_ADD_JOB, u"PRINTER_CHANGE_ADD_JOB"},
    {PRINTER_CHANGE_SET_JOB, u"PRINTER_CHANGE_SET_JOB"},
    {PRINTER_CHANGE_DELETE_JOB, u"PRINTER_CHANGE_DELETE_JOB"},
    {PRINTER_CHANGE_WRITE_JOB, u"PRINTER_CHANGE_WRITE_JOB"},
    {PRINTER_CHANGE_ADD_FORM, u"PRINTER_CHANGE_ADD_FORM"},
    {PRINTER_CHANGE_SET_FORM, u"PRINTER_CHANGE_SET_FORM"},
    {PRINTER_CHANGE_DELETE_FORM, u"PRINTER_CHANGE_DELETE_FORM"},
    {PRINTER_CHANGE_ADD_PORT, u"PRINTER_CHANGE_ADD_PORT"},
    {PRINTER_CHANGE_CONFIGURE_PORT, u"PRINTER_CHANGE_CONFIGURE_PORT"},
    {PRINTER_CHANGE_DELETE_PORT, u"PRINTER_CHANGE_DELETE_PORT"},
    {PRINTER_CHANGE_ADD_PRINT_PROCESSOR, u"PRINTER_CHANGE_ADD_PRINT_PROCESSOR"},
    {PRINTER_CHANGE_DELETE_PRINT_PROCESSOR, u"PRINTER_CHANGE_DELETE_PRINT_PROCESSOR"},
    {PRINTER_CHANGE_ADD_PRINTER_DRIVER, u"PRINTER_CHANGE_ADD_PRINTER_DRIVER"},
    {PRINTER_CHANGE_SET_PRINTER_DRIVER, u"PRINTER_CHANGE_SET_PRINTER_DRIVER"},
    {PRINTER_CHANGE_DELETE_PRINTER_DRIVER, u"PRINTER_CHANGE_DELETE_PRINTER_DRIVER"},
    {PRINTER_CHANGE_TIMEOUT, u"PRINTER_CHANGE_TIMEOUT"},
    kEnd,
};

// Twelve single-bit rows in ascending order cover 0x1 through 0x800 with no bit missing. For
// example, a status of 0x18 is the 0x8 row plus the 0x10 row.
const OU_KEY_STR_tag keystrJobInfo1Status[] = {
    {0x1, u"JOB_STATUS_PAUSED"},
    {0x2, u"JOB_STATUS_ERROR"},
    {0x4, u"JOB_STATUS_DELETING"},
    {0x8, u"JOB_STATUS_SPOOLING"},
    {0x10, u"JOB_STATUS_PRINTING"},
    {0x20, u"JOB_STATUS_OFFLINE"},
    {0x40, u"JOB_STATUS_PAPEROUT"},
    {0x80, u"JOB_STATUS_PRINTED"},
    {0x100, u"JOB_STATUS_DELETED"},
    {0x200, u"JOB_STATUS_BLOCKED_DEVQ"},
    {0x400, u"JOB_STATUS_USER_INTERVENTION"},
    {0x800, u"JOB_STATUS_RESTART"},
    kEnd,
};

// This is not a bit table: 0 and 99 are bounds, and two rows share 1 (MIN_PRIORITY and
// DEF_PRIORITY), so 1 has two names. Priorities 2 to 98 have no row.
const OU_KEY_STR_tag keystrJobInfo1Priority[] = {
    {0, u"NO_PRIORITY"},
    {99, u"MAX_PRIORITY"},
    {1, u"MIN_PRIORITY"},
    {1, u"DEF_PRIORITY"},
    kEnd,
};

// Like keystrPrinterChange, the values come from named constants, here the RTOU_PM_NOTIFY_* ones;
// there are seven named rows.
const OU_KEY_STR_tag keystrOptUIEventFlags[] = {
    {RTOU_PM_NOTIFY_PRINTER_ADD, u"RTOU_PM_NOTIFY_PRINTER_ADD"},
    {RTOU_PM_NOTIFY_PRINTER_DELETE, u"RTOU_PM_NOTIFY_PRINTER_DELETE"},
    {RTOU_PM_NOTIFY_PRINTER_RENAME, u"RTOU_PM_NOTIFY_PRINTER_RENAME"},
    {RTOU_PM_NOTIFY_PRINTER_STATUS_CHANGE, u"RTOU_PM_NOTIFY_PRINTER_STATUS_CHANGE"},
    {RTOU_PM_NOTIFY_JOB_CREATE, u"RTOU_PM_NOTIFY_JOB_CREATE"},
    {RTOU_PM_NOTIFY_JOB_STATUS_CHANGE, u"RTOU_PM_NOTIFY_JOB_STATUS_CHANGE"},
    {RTOU_PM_NOTIFY_JOB_DELETE, u"RTOU_PM_NOTIFY_JOB_DELETE"},
    kEnd,
};

namespace zk::rt {

// Pairs each of the 27 tables, in a fixed order, with its size minus the end row. Callers get the
// row count from here rather than by scanning for 0xFFFFFFFF, which keystrDevmode_dmPrintQuality
// also uses as a real value.
std::span<const KeyTable> ExportedKeyTables() {
  // As a function-local static, the array is built once on the first call, and C++ makes that
  // first initialization thread-safe, so concurrent first callers share one array.
  static const KeyTable tables[] = {
      {keystrPrinterInfo1Flags, std::size(keystrPrinterInfo1Flags) - 1},
      {keystrPrinterInfo2Attributes, std::size(keystrPrinterInfo2Attributes) - 1},
      {keystrPrinterInfo4Attributes, std::size(keystrPrinterInfo4Attributes) - 1},
      {keystrPrinterInfo5Attributes, std::size(keystrPrinterInfo5Attributes) - 1},
      {keystrPrinterInfo6dwStatus, std::size(keystrPrinterInfo6dwStatus) - 1},
      {keystrPrinterInfo7dwAction, std::size(keystrPrinterInfo7dwAction) - 1},
      {keystrDevmode_dmFields, std::size(keystrDevmode_dmFields) - 1},
      {keystrDevmode_dmOrientation, std::size(keystrDevmode_dmOrientation) - 1},
      {keystrDevmode_dmPaperSize, std::size(keystrDevmode_dmPaperSize) - 1},
      {keystrDevmode_dmDefaultSource, std::size(keystrDevmode_dmDefaultSource) - 1},
      {keystrDevmode_dmPrintQuality, std::size(keystrDevmode_dmPrintQuality) - 1},
      {keystrDevmode_dmDisplayOrientation, std::size(keystrDevmode_dmDisplayOrientation) - 1},
      {keystrDevmode_dmDisplayFixedOutput, std::size(keystrDevmode_dmDisplayFixedOutput) - 1},
      {keystrDevmode_dmColor, std::size(keystrDevmode_dmColor) - 1},
      {keystrDevmode_dmDuplex, std::size(keystrDevmode_dmDuplex) - 1},
      {keystrDevmode_dmTTOption, std::size(keystrDevmode_dmTTOption) - 1},
      {keystrDevmode_dmCollate, std::size(keystrDevmode_dmCollate) - 1},
      {keystrDevmode_dmDisplayFlags, std::size(keystrDevmode_dmDisplayFlags) - 1},
      {keystrDevmode_dmNup, std::size(keystrDevmode_dmNup) - 1},
      {keystrDevmode_dmICMMethod, std::size(keystrDevmode_dmICMMethod) - 1},
      {keystrDevmode_dmICMIntent, std::size(keystrDevmode_dmICMIntent) - 1},
      {keystrDevmode_dmMediaType, std::size(keystrDevmode_dmMediaType) - 1},
      {keystrDevmode_dmDitherType, std::size(keystrDevmode_dmDitherType) - 1},
      {keystrPrinterChange, std::size(keystrPrinterChange) - 1},
      {keystrJobInfo1Status, std::size(keystrJobInfo1Status) - 1},
      {keystrJobInfo1Priority, std::size(keystrJobInfo1Priority) - 1},
      {keystrOptUIEventFlags, std::size(keystrOptUIEventFlags) - 1},
  };
  // The array converts to a span of all 27 entries. It points into static storage, so it stays
  // valid after the call for the rest of the process.
  return tables;
}

}  // namespace zk::rt
