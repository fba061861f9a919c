/*
 * Builds a block diagram from constant tables and ties its buttons and boxes to signals and
 * activation flags. buildOverview does the work once: it reads the channel counts and family
 * enable values, adds the input, output and family blocks in that order, then draws the signal
 * lines. The arrays it fills share one running block index, which showEvent later uses to refresh
 * the signal group boxes. A button click leaves the page as a signal, while a box works on a flag
 * in place; the microphone and loudspeaker boxes also trigger a slot that copies their flag to a
 * second group.
 */
#include "app/window/main_overview.h"

#include "app/family/family_row.h"
#include "app/widgets/overview_page.h"
#include "core/top/algcore.h"
#include "io/io_manager.h"

#include <QGroupBox>
#include <QMetaObject>
#include <QShowEvent>
#include <QTabWidget>

namespace {

// Pointer to one of the page's argument-free signals, so that a table row can name the signal its
// button forwards to and the compiler checks that it exists.
typedef void (TabAlgoStructureTovixMain::*BlockSignal)();

// A block of a signal group: texts, grid position, the signal group's flag
// index in its mapper, and the channel counts whose sum enables it.
struct GroupBlock
{
    const char* pcWide;
    const char* pcNarrow;
    // Row in grid units; the column is not stored, because buildOverview puts inputs at x 0 and
    // outputs at x 16.
    double y;
    BlockSignal pfSignal;
    // Position in the input or output flag array, not the row number: the last row of both tables
    // is row 6 but uses flag 7.
    int iFlag;
    // Pointers to members, not to values: the counts are read from whichever parameter record is
    // passed to groupChannels.
    T_INT tTovixAlgCoreMainParams::*piCount;
    T_INT tTovixAlgCoreMainParams::*piCount2;  // null: one count
};

// Flag 6 is left out on purpose. The microphone row stands for two groups, flag 5 through its box
// and flag 6 through setActiveMics, so the row after it continues at 7. The order of the rows
// fixes the block indices 0 to 6.
const GroupBlock kInputBlocks[TabAlgoStructureTovixMain::NUM_INPUT_BLOCKS] = {
    {"Actuator\ninput", "Act.\ninput", 0, &TabAlgoStructureTovixMain::switchToTabInputsLsp, 0,
     &tTovixAlgCoreMainParams::iNumExtLspIn, nullptr},
    {"Audio input\n(CD, DVD)", "Audio input", 2, &TabAlgoStructureTovixMain::switchToTabInputsAudio, 1,
     &tTovixAlgCoreMainParams::iNumAudioIn, nullptr},
    {"Hydrophones", "Hydro.", 4, &TabAlgoStructureTovixMain::switchToTabInputsHydro, 2,
     &tTovixAlgCoreMainParams::iNumHydIn, nullptr},
    {"Phone\n(downlink)", "Phone\n(downl.)", 6, &TabAlgoStructureTovixMain::switchToTabInputsPhone, 3,
     &tTovixAlgCoreMainParams::iNumPhoneIn, nullptr},
    {"Dialog system\n(prompts)", "Dia. sys.\n(prom.)", 8, &TabAlgoStructureTovixMain::switchToTabInputsDialog, 4,
     &tTovixAlgCoreMainParams::iNumTtsIn, nullptr},
    {"Microphones", "Mics.", 10, &TabAlgoStructureTovixMain::switchToTabInputsAuxMic, 5,
     &tTovixAlgCoreMainParams::iNumStdMicIn, &tTovixAlgCoreMainParams::iNumAuxMicIn},
    {"Medical\nsensors", "Med.\nsensors", 12, &TabAlgoStructureTovixMain::switchToTabInputsMed, 7,
     &tTovixAlgCoreMainParams::iNumMedIn, nullptr},
};

// Must have as many rows as the input table, since one loop bound serves both. The loudspeaker row
// covers flags 5 and 6 in the same way as the microphones, with setActiveLsps making the copy.
// These rows become blocks 7 to 13.
const GroupBlock kOutputBlocks[TabAlgoStructureTovixMain::NUM_OUTPUT_BLOCKS] = {
    {"Sensor\noutputs", "Sens.\noutputs", 0, &TabAlgoStructureTovixMain::switchToTabOutputsMic, 0,
     &tTovixAlgCoreMainParams::iNumExtMicOut, nullptr},
    {"Head-\nphones", "Head-\nphones", 2, &TabAlgoStructureTovixMain::switchToTabOutputsHeadphone, 1,
     &tTovixAlgCoreMainParams::iNumHeadphoneOut, nullptr},
    {"Projectors", "Proj.", 4, &TabAlgoStructureTovixMain::switchToTabOutputsProjector, 2,
     &tTovixAlgCoreMainParams::iNumProjOut, nullptr},
    {"Phone\n(uplink)", "Phone\n(upl.)", 6, &TabAlgoStructureTovixMain::switchToTabOutputsPhone, 3,
     &tTovixAlgCoreMainParams::iNumPhoneOut, nullptr},
    {"Dialog system\n(recognizer)", "Dia. sys.\n(recog.)", 8, &TabAlgoStructureTovixMain::switchToTabOutputsDialog,
     4, &tTovixAlgCoreMainParams::iNumRecognizerOut, nullptr},
    {"Loudspeakers", "Loudsp.", 10, &TabAlgoStructureTovixMain::switchToTabOutputsAuxLoudspeaker, 5,
     &tTovixAlgCoreMainParams::iNumStdLspOut, &tTovixAlgCoreMainParams::iNumAuxLspOut},
    {"Medical\noutputs", "Medical\noutputs", 12, &TabAlgoStructureTovixMain::switchToTabOutputsMed, 7,
     &tTovixAlgCoreMainParams::iNumMedOut, nullptr},
};

// Signal lines: orientation (0 horizontal, 1 vertical), kind, then both ends
// as grid x, grid y, pixel offset x, pixel offset y.
struct Line
{
    int iOrientation, iKind;
    // An end lies at its grid position plus the pixel offset, so x1 = 9 with xo1 = 40 starts 40
    // pixels to the right of grid column 9.
    double x1, y1;
    int xo1, yo1;
    double x2, y2;
    int xo2, yo2;
};

const Line kLines[TabAlgoStructureTovixMain::NUM_CONNECTORS] = {
    {0, 8, 1, 0.5, 0, 0, 10.5, 0.5, 0, 0},  // 1
    {1, 8, 10.5, 0.5, 0, 0, 10.5, 2.3, 0, 0},  // 2
    {0, 4, 10.5, 2.3, 0, 0, 9, 2.3, 40, 0},  // 3
    {0, 8, 9, 2.3, 40, 0, 9, 2.3, 0, 0},  // 4
    {1, 8, 10.65, 4.5, 0, 0, 10.65, 2.45, 0, 0},  // 5
    {0, 4, 10.65, 2.45, 0, 0, 9, 2.45, 30, 0},  // 6
    {0, 8, 9, 2.45, 30, 0, 9, 2.45, 0, 0},  // 7
    {1, 8, 10.5, 4.625, 0, 0, 10.5, 2.6, 0, 0},  // 8
    {0, 4, 10.5, 2.6, 0, 0, 9, 2.6, 20, 0},  // 9
    {0, 8, 9, 2.6, 20, 0, 9, 2.6, 0, 0},  // 10
    {1, 8, 10.35, 10.5, 0, 0, 10.35, 2.75, 0, 0},  // 11
    {0, 4, 10.35, 2.75, 0, 0, 9, 2.75, 10, 0},  // 12
    {0, 8, 9, 2.75, 10, 0, 9, 2.75, 0, 0},  // 13
    {1, 8, 10.2, 12.5, 0, 0, 10.2, 2.9, 0, 0},  // 14
    {0, 4, 10.2, 2.9, 0, 0, 9, 2.9, 0, 0},  // 15
    {0, 8, 8, 2.1, 0, 0, 7.5, 2.1, 0, 0},  // 16
    {1, 8, 7.5, 2.1, 0, 0, 7.5, 1.2, 0, 0},  // 17
    {0, 8, 7.5, 1.2, 0, 0, 12.5, 1.2, 0, 0},  // 18
    {1, 8, 12.5, 1.2, 0, 0, 12.5, 2.5, 0, 0},  // 19
    {0, 6, 12.5, 2.5, 0, 0, 16, 2.5, 0, 0},  // 20
    {0, 8, 8, 2.4, 0, 0, 7, 2.25, 0, 0},  // 21
    {1, 8, 7, 2.25, 0, 0, 7, 0.8, 0, 0},  // 22
    {0, 8, 7, 0.8, 0, 0, 12.5, 0.8, 0, 0},  // 23
    {1, 8, 12.5, 0.8, 0, 0, 12.5, 0.5, 0, 0},  // 24
    {0, 6, 12.5, 0.5, 0, 0, 16, 0.5, 0, 0},  // 25
    {0, 8, 8, 2.4, 0, 0, 6.8, 2.4, 0, 0},  // 26
    {1, 8, 6.8, 2.4, 0, 0, 6.8, 0.65, 0, 0},  // 27
    {0, 8, 6.8, 0.65, 0, 0, 2.25, 0.65, 0, 0},  // 28
    {1, 2, 2.25, 0.65, 0, 0, 2.25, 4.5, 0, 0},  // 29
    {0, 8, 8, 2.55, 0, 0, 6.65, 2.55, 0, 0},  // 30
    {1, 8, 6.65, 2.55, 0, 0, 6.65, 0.8, 0, 0},  // 31
    {0, 8, 6.65, 0.8, 0, 0, 2.43, 0.8, 0, 0},  // 32
    {1, 2, 2.43, 0.8, 0, 0, 2.43, 5.5, 0, 0},  // 33
    {0, 8, 8, 2.7, 0, 0, 6.5, 2.7, 0, 0},  // 34
    {1, 8, 6.5, 2.7, 0, 0, 6.5, 0.9, 0, 0},  // 35
    {0, 8, 6.5, 0.9, 0, 0, 2.61, 0.9, 0, 0},  // 36
    {1, 2, 2.61, 0.9, 0, 0, 2.61, 10.5, 0, 0},  // 37
    {0, 8, 8, 2.85, 0, 0, 6.35, 2.85, 0, 0},  // 38
    {1, 8, 6.35, 2.85, 0, 0, 6.35, 1, 0, 0},  // 39
    {0, 8, 6.35, 1, 0, 0, 2.79, 1, 0, 0},  // 40
    {1, 2, 2.79, 1, 0, 0, 2.79, 12.6, 0, 0},  // 41
    {1, 8, 5.5, 10.5, 0, 0, 5.5, 11.5, 0, 0},  // 42
    {0, 8, 5.5, 11.5, 0, 0, 3.5, 11.5, 0, 0},  // 43
    {1, 8, 3.5, 11.5, 0, 0, 3.5, 12.1, 0, 0},  // 44
    {0, 6, 3.5, 12.1, 0, 0, 4, 12.1, 0, 0},  // 45
    {0, 8, 5, 2.5, 0, 0, 6, 2.5, 0, 0},  // 46
    {1, 8, 6, 2.5, 0, 0, 6, 4.15, 0, 0},  // 47
    {0, 6, 6, 4.15, 0, 0, 8, 4.15, 0, 0},  // 48
    {0, 6, 9, 4.5, 0, 0, 16, 4.5, 0, 0},  // 49
    {0, 8, 9, 4.625, 0, 0, 14.75, 4.625, 0, 0},  // 50
    {1, 8, 14.75, 4.625, 0, 0, 14.75, 10.25, 0, 0},  // 51
    {0, 6, 14.75, 10.25, 0, 0, 16, 10.25, 0, 0},  // 52
    {0, 8, 1, 2.5, 0, 0, 2.9, 2.5, 0, 0},  // 53
    {1, 8, 2.9, 2.5, 0, 0, 2.9, 2.25, 0, 0},  // 54
    {0, 6, 2.9, 2.25, 0, 0, 4, 2.25, 0, 0},  // 55
    {1, 8, 3.1, 5.5, 0, 0, 3.1, 2.75, 0, 0},  // 56
    {0, 6, 3.1, 2.75, 0, 0, 4, 2.75, 0, 0},  // 57
    {0, 6, 3.1, 4.75, 0, 0, 4, 4.75, 0, 0},  // 58
    {0, 6, 1, 4.5, 0, 0, 2.25, 4.5, 0, 0},  // 59
    {0, 8, 2.25, 4.5, 0, 0, 2.9, 4.5, 0, 0},  // 60
    {1, 8, 2.9, 4.25, 0, 0, 2.9, 4.5, 0, 0},  // 61
    {0, 6, 2.9, 4.25, 0, 0, 4, 4.25, 0, 0},  // 62
    {0, 8, 5, 4.5, 0, 0, 6, 4.5, 0, 0},  // 63
    {1, 8, 6, 4.5, 0, 0, 6, 4.38, 0, 0},  // 64
    {0, 6, 6, 4.38, 0, 0, 8, 4.38, 0, 0},  // 65
    {0, 8, 5, 4.75, 0, 0, 6.25, 4.75, 0, 0},  // 66
    {1, 8, 6.25, 4.75, 0, 0, 6.25, 4.61, 0, 0},  // 67
    {0, 6, 6.25, 4.61, 0, 0, 8, 4.61, 0, 0},  // 68
    {0, 6, 1, 6.5, 0, 0, 4, 6.5, 0, 0},  // 69
    {0, 8, 1, 10.5, 0, 0, 2.43, 10.5, 0, 0},  // 70
    {1, 0, 2.43, 5.5, 0, 0, 2.43, 10.5, 0, 0},  // 71
    {0, 8, 2.43, 5.5, 0, 0, 6.5, 5.5, 0, 0},  // 72
    {1, 8, 6.5, 5.5, 0, 0, 6.5, 6.35, 0, 0},  // 73
    {0, 6, 6.5, 6.35, 0, 0, 8, 6.35, -10, 0},  // 74
    {0, 8, 8, 6.35, -10, 0, 8, 6.35, 0, 0},  // 75
    {0, 6, 5, 6.5, 0, 0, 8, 6.5, -20, 0},  // 76
    {0, 8, 8, 6.5, -20, 0, 8, 6.5, 0, 0},  // 77
    {0, 8, 9, 4.75, 0, 0, 10, 4.75, 0, 0},  // 78
    {1, 8, 10, 4.75, 0, 0, 10, 5.25, 0, 0},  // 79
    {0, 8, 10, 5.25, 0, 0, 7.5, 5.25, 0, 0},  // 80
    {1, 8, 7.5, 5.25, 0, 0, 7.5, 6.15, 0, 0},  // 81
    {0, 6, 7.5, 6.15, 0, 0, 8, 6.15, 0, 0},  // 82
    {0, 8, 1, 8.5, 0, 0, 2.9, 8.5, 0, 0},  // 83
    {1, 8, 2.9, 8.5, 0, 0, 2.9, 7.5, 0, 0},  // 84
    {0, 6, 2.9, 7.5, 0, 0, 7, 7.5, 0, 0},  // 85
    {0, 8, 7, 7.5, 0, 0, 7.5, 7.5, 0, 0},  // 86
    {1, 8, 7.5, 7.5, 0, 0, 7.5, 6.75, 0, 0},  // 87
    {0, 6, 7.5, 6.75, 0, 0, 8, 6.75, 0, 0},  // 88
    {0, 8, 9, 6.65, 0, 0, 10.75, 6.65, 0, 0},  // 89
    {1, 8, 10.75, 6.5, 0, 0, 10.75, 6.65, 0, 0},  // 90
    {0, 6, 10.75, 6.5, 0, 0, 12, 6.5, 0, 0},  // 91
    {0, 8, 9, 6.5, 0, 0, 10, 6.5, 0, 0},  // 92
    {1, 8, 10, 6.5, 0, 0, 10, 5.75, 0, 0},  // 93
    {0, 8, 10, 5.75, 0, 0, 7.5, 5.75, -20, 0},  // 94
    {1, 8, 7.5, 5.75, -20, 0, 7.5, 4.85, -20, 0},  // 95
    {0, 6, 7.5, 4.85, -20, 0, 8, 4.85, 0, 0},  // 96
    {0, 8, 9, 6.8, 0, 0, 10.75, 6.8, 0, 0},  // 97
    {0, 8, 10.75, 7.5, 0, 0, 14.5, 7.5, 0, 0},  // 98
    {1, 8, 14.5, 7.5, 0, 0, 14.5, 8.5, 0, 0},  // 99
    {0, 6, 14.5, 8.5, 0, 0, 16, 8.5, 0, 0},  // 100
    {0, 6, 13, 6.5, 0, 0, 16, 6.5, 0, 0},  // 101
    {1, 8, 3.1, 10.5, 0, 0, 3.1, 12.35, 0, 0},  // 102
    {0, 6, 3.1, 12.35, 0, 0, 4, 12.35, 0, 0},  // 103
    {0, 6, 1, 12.6, 0, 0, 4, 12.6, 0, 0},  // 104
    {0, 8, 5, 12.5, 0, 0, 6.5, 12.5, 0, 0},  // 105
    {1, 0, 6.5, 12.5, 0, 0, 6.5, 10.5, 0, 0},  // 106
    {0, 8, 5, 12.75, 0, 0, 6.75, 12.75, 0, 0},  // 107
    {1, 8, 6.75, 12.5, 0, 0, 6.75, 12.75, 0, 0},  // 108
    {0, 6, 6.75, 12.5, 0, 0, 16, 12.5, 0, 0},  // 109
    {1, 8, 3.1, 5.5, 0, 0, 3.1, 8.25, 0, 0},  // 110
    {1, 8, 10.5, 4.625, 0, 0, 10.5, 8.5, 0, 0},  // 111
    {0, 4, 5, 8.5, 40, 0, 10.5, 8.5, 0, 0},  // 112
    {0, 8, 5, 8.5, 0, 0, 5, 8.5, 40, 0},  // 113
    {1, 8, 3.1, 10.5, 0, 0, 3.1, 8.75, 0, 0},  // 114
    {0, 6, 3.1, 8.75, 0, 0, 4, 8.75, 0, 0},  // 115
    {0, 6, 3.1, 8.25, 0, 0, 4, 8.25, 0, 0},  // 116
    {0, 8, 5, 8.75, 0, 0, 6.5, 8.75, 0, 0},  // 117
    {1, 2, 6.5, 8.75, 0, 0, 6.5, 10.5, 0, 0},  // 118
    {0, 6, 5, 10.5, 0, 0, 6.5, 10.5, 0, 0},  // 119
    {0, 8, 6.5, 10.5, 0, 0, 14.5, 10.5, 0, 0},  // 120
    {1, 8, 14.5, 10.5, 0, 0, 14.5, 10.75, 0, 0},  // 121
    {0, 6, 14.5, 10.75, 0, 0, 16, 10.75, 0, 0},  // 122
    {0, 8, 1, 10.75, 0, 0, 2.43, 10.75, 0, 0},  // 123
    {1, 8, 2.43, 10.75, 0, 0, 2.43, 11.5, 0, 0},  // 124
    {0, 8, 2.43, 11.5, 0, 0, 2.61, 11.5, 0, 0},  // 125
    {1, 0, 2.61, 11.5, 0, 0, 2.61, 10.5, 0, 0},  // 126
    {0, 6, 2.61, 10.5, 0, 0, 4, 10.5, 0, 0},  // 127
    {1, 8, 10.75, 6.8, 0, 0, 10.75, 8.5, 0, 0},  // 128
    {0, 6, 10.75, 8.5, 0, 0, 12, 8.5, 0, 0},  // 129
    {0, 8, 13, 8.75, 0, 0, 14, 8.75, 0, 0},  // 130
    {1, 8, 14, 8.75, 0, 0, 14, 13.5, 0, 0},  // 131
    {0, 8, 14, 13.5, 0, 0, 3.1, 13.5, 0, 0},  // 132
    {1, 8, 3.1, 13.5, 0, 0, 3.1, 12.85, 0, 0},  // 133
    {0, 6, 3.1, 12.85, 0, 0, 4, 12.85, 0, 0},  // 134
    {0, 8, 13, 8.5, 0, 0, 13.5, 8.5, 0, 0},  // 135
    {1, 8, 13.5, 8.5, 0, 0, 13.5, 9.5, 0, 0},  // 136
    {0, 8, 13.5, 9.5, 0, 0, 7, 9.5, 0, 0},  // 137
    {1, 0, 7, 9.5, 0, 0, 7, 7.5, 0, 0},  // 138
};

// Adds the second count only if the row has one, as a null member pointer must not be applied.
// With no standard but two auxiliary microphones the sum is 2, so the shared block is still
// enabled.
int groupChannels(const tTovixAlgCoreMainParams& p, const GroupBlock& b)
{
    return p.*b.piCount + (b.piCount2 ? p.*b.piCount2 : 0);
}

} // namespace

// Only stores the pointers; the diagram does not exist until buildOverview runs. The core record
// must be valid by then because it is read unchecked, whereas the I/O manager may be null.
TabAlgoStructureTovixMain::TabAlgoStructureTovixMain(IOManager* pIoManager, tTovixAlgCore* psCore,
                                                     TovixWidget* pParentTovixWidget, QWidget* pParent)
    : TovixWidget(pParent, pParentTovixWidget, QStringLiteral("qrc:/res/main_overview.html")),
      m_pIoManager(pIoManager),
      m_psCore(psCore)
{
}

TabAlgoStructureTovixMain::~TabAlgoStructureTovixMain() = default;

void TabAlgoStructureTovixMain::buildOverview(QTabWidget* pTabWidget)
{
    m_pOverview = new TabAlgoStructureCommonOverviewGui(9, 7, pTabWidget, QString(), this, nullptr);
    m_pOverview->setHorizontalMarginFraction(0.025);

    QGroupBox* pInputs = new QGroupBox(tr("Inputs"), m_pOverview);
    QGroupBox* pOutputs = new QGroupBox(tr("Outputs"), m_pOverview);
    m_pOverview->addWidget(pInputs, 0, 0, -12, -18, 1, 13, 50, 15, -12, -18, 30, 15);
    // Taken once from this widget's width at build time and cut to whole pixels. It uses the same
    // 0.025 as the margin fraction above, so the two belong together. A width of 1000 gives d = 25
    // and offsets of -37 and -25 for the output frame.
    const int d = static_cast<int>(0.025f * static_cast<float>(width()));
    m_pOverview->addWidget(pOutputs, 16, 0, -18, -18, 18, 13, -12 - d, 15, -18, -18, -d, 15);

    const tTovixAlgCoreMainParams& p = m_psCore->sMainParams;
    // Without an I/O manager both arrays are null; the blocks still appear, but their boxes are
    // bound to nothing.
    T_BOOL* pbInputFlags = m_pIoManager ? m_pIoManager->inputGroupFlags() : nullptr;
    T_BOOL* pbOutputFlags = m_pIoManager ? m_pIoManager->outputGroupFlags() : nullptr;
    const QString on = QStringLiteral("On");
    int iBlock = 0;

    // Pass 0 adds the inputs and pass 1 the outputs. i restarts for the second table while iBlock
    // runs on, so output row 0 is stored as block 7.
    for (int pass = 0; pass < 2; ++pass)
    {
        const GroupBlock* pBlocks = pass == 0 ? kInputBlocks : kOutputBlocks;
        T_BOOL* pbFlags = pass == 0 ? pbInputFlags : pbOutputFlags;
        const double x = pass == 0 ? 0 : 16;
        for (int i = 0; i < NUM_INPUT_BLOCKS; ++i, ++iBlock)
        {
            const GroupBlock& b = pBlocks[i];
            const bool bHasChannels = groupChannels(p, b) != 0;
            // Kept for showEvent, which must make the same choice later without reading the counts
            // again.
            m_abGroupHasChannels[iBlock] = bHasChannels;
            TovixGuiCommonOverviewPushButton* pButton =
                m_pOverview->addPushButton(this, QString::fromUtf8(b.pcWide), QString::fromUtf8(b.pcNarrow),
                                           bHasChannels, nullptr, x, b.y, 0, 0, 1, 1);
            // Connects signal to signal: a click emits the row's signal directly, and the button's
            // checked argument is dropped because that signal takes none.
            connect(pButton, &QPushButton::clicked, this, b.pfSignal);
            // The box gets the address of the flag itself, so the manager's array has to outlive
            // the page. A group without channels passes null, even if its flag exists.
            T_BOOL* pbFlag = bHasChannels && pbFlags ? pbFlags + b.iFlag : nullptr;
            TovixGuiCommonOverviewCheckBox* pBox =
                m_pOverview->addCheckBox(this, pbFlag, x + 1, b.y, 0, 0, on, QString());
            m_apBlocks[iBlock] = pButton;
            m_apBoxes[iBlock] = pBox;
            // A second count marks a row that switches two groups. Its box is bound to flag 5
            // alone, so the slot connected here has to carry the state over to flag 6. The slot
            // reads flag 5, which must therefore already hold the new state when it runs.
            if (b.piCount2 && pass == 0)
            {
                connect(pBox, &QCheckBox::clicked, this, &TabAlgoStructureTovixMain::setActiveMics);
                // Must be the row's own flag index plus one, because the slot takes its source
                // from the entry just before this one.
                m_iMicCopyIndex = 6;
            }
            else if (b.piCount2)
            {
                connect(pBox, &QCheckBox::clicked, this, &TabAlgoStructureTovixMain::setActiveLsps);
                m_iLspCopyIndex = 6;
            }
        }
    }

    // The families' cells; a box is bound to the family module's bActive
    // byte (the first byte of every module struct) while the family is
    // enabled.
    for (const TovixFamilyRow* psRow : tovixFamilyRowsInOrder(TOVIX_FAMILY_LIST_OVERVIEW))
    {
        const TovixFamilyCell& f = psRow->sCell;
        const tTovixAlgCoreFamily* psFamily = TovixAlgCoreFamilyGet(psRow->iFamily);
        // Skipping leaves iBlock as it is, so the family blocks stay contiguous from index 14. The
        // bound keeps the writes below inside the member arrays, whatever the number of rows.
        if (psFamily == nullptr || iBlock >= MAX_BLOCKS)
            continue;
        const bool bEnabled = p.*psFamily->pbEnabled != 0;
        TovixGuiCommonOverviewPushButton* pButton =
            m_pOverview->addPushButton(this, QString::fromUtf8(f.pcWide), QString::fromUtf8(f.pcNarrow), bEnabled,
                                       nullptr, f.x, f.y, 0, f.iYOffset, 1, f.dHeight);
        // Copied out of the row so that the lambda holds plain values and no reference to the loop
        // variables. For the signal name only the pointer is copied, so the text must live as long
        // as the button.
        const int iFamily = psRow->iFamily;
        const char* pcSignal = f.pcSignal;
        // The named signal is looked up at run time and, being a direct call, is delivered before
        // switchToFamilyTab is emitted. A name that matches no method only makes invokeMethod
        // return false, which is ignored here, and the family signal still goes out.
        connect(pButton, &QPushButton::clicked, this, [this, iFamily, pcSignal] {
            if (pcSignal != nullptr)
                QMetaObject::invokeMethod(this, pcSignal, Qt::DirectConnection);
            emit switchToFamilyTab(iFamily);
        });
        // The module is asked for only if the family is enabled; otherwise the box stays unbound.
        // The cast drops const because the box writes through the pointer, and it relies on
        // bActive staying the first member.
        T_BOOL* pbFlag = bEnabled ? static_cast<T_BOOL*>(const_cast<void*>(psFamily->pfModule(m_psCore))) : nullptr;
        m_apBlocks[iBlock] = pButton;
        m_apBoxes[iBlock] = m_pOverview->addCheckBox(this, pbFlag, f.x + 1, f.y, 0, f.iBoxYOffset, on, QString());
        ++iBlock;
    }

    for (const Line& l : kLines)
        m_pOverview->addConnector(l.iOrientation, l.iKind, l.x1, l.y1, l.xo1, l.yo1, l.x2, l.y2, l.xo2, l.yo2, true);
    // Both updates follow the loop because they work on the complete set of lines; a connector
    // added later would need them again.
    m_pOverview->updateConnectorGeometry();
    m_pOverview->updateConnectorJunctions();
}

// Brings flag 6 in line with flag 5 after a click on the microphone box. The index is still 0
// before buildOverview has run, and the guard then prevents a read at position -1.
void TabAlgoStructureTovixMain::setActiveMics()
{
    if (!m_pIoManager || m_iMicCopyIndex <= 0)
        return;
    T_BOOL* pbFlags = m_pIoManager->inputGroupFlags();
    pbFlags[m_iMicCopyIndex] = pbFlags[m_iMicCopyIndex - 1];
}

// Does the same for the loudspeakers, but in the output array; the two copy indices are separate
// even though both are set to 6.
void TabAlgoStructureTovixMain::setActiveLsps()
{
    if (!m_pIoManager || m_iLspCopyIndex <= 0)
        return;
    T_BOOL* pbFlags = m_pIoManager->outputGroupFlags();
    pbFlags[m_iLspCopyIndex] = pbFlags[m_iLspCopyIndex - 1];
}

// The flags can change while the page is hidden, so the bound boxes are read again before it
// appears. The loop ends at index 13 and leaves the family boxes alone. Before buildOverview the
// channel marks are all false and nothing is touched.
void TabAlgoStructureTovixMain::showEvent(QShowEvent* pEvent)
{
    for (int i = 0; i < NUM_INPUT_BLOCKS + NUM_OUTPUT_BLOCKS; ++i)
        if (m_abGroupHasChannels[i] && m_apBoxes[i])
            m_apBoxes[i]->updateValue();
    TovixWidget::showEvent(pEvent);
}
