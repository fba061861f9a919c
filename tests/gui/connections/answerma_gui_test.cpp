// The answering machine's page: the buttons' states through a call and a
// lost line, the evaluation's request words, and the page's layout.  The
// port stays closed (the commands go nowhere); the status of the line is
// given as the serial page reports it.

#include "gui/connections/answerma_gui.h"
#include "gui/connections/serial_module_gui.h"

#include "connections/answerma/answerma.h"
#include "core/runtime/shared_field.h"
#include "core/syseval/comsys.h"
#include "core_root_fixture.h"
#include "layout_checks.h"
#include "test_support_gui.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace answerma_gui_test
{

class AnswermaPage : public CoreRootTest
{
protected:
    void SetUp() override
    {
        CoreRootTest::SetUp();
        std::memset(&rec, 0, sizeof rec);
        rec.iCallState = TOVIX_COMSYS_CALL_INACTIVE;
        module.reset(new TovixConnectionsAnswerma(psRoot, &rec, ""));
        page.reset(new TovixConnectionsAnswermaGui(nullptr, module.get()));
    }
    void TearDown() override
    {
        page.reset();
        module.reset();
        CoreRootTest::TearDown();
    }
    // Activate, Deactivate, Pick up, Hang up, Reset enabled (within the
    // group, which greys all of them while the line is down), as bits.
    int buttons() const
    {
        const QPushButton* ap[] = {page->activateButton(), page->deactivateButton(), page->pickUpButton(),
                                   page->hangUpButton(), page->resetButton()};
        int i = 0;
        for (int k = 0; k < 5; k++)
            i |= ap[k]->isEnabledTo(page->controlBox()) ? 1 << k : 0;
        return i;
    }

    tTovixAlgCoreSysevalComsys rec;
    std::unique_ptr<TovixConnectionsAnswerma> module;
    std::unique_ptr<TovixConnectionsAnswermaGui> page;
};

// Each step: what happens, then the buttons (bits A D P H R), the group's
// state, the machine's flag and the record's call state.
TEST_F(AnswermaPage, ButtonsFollowTheLineAndTheCall)
{
    QSignalSpy status(page.get(), &TovixConnectionsAnswermaGui::moduleStatusChanged);
    EXPECT_EQ(page->activateButton()->text(), "Activate answering machine");
    EXPECT_EQ(page->hangUpButton()->text(), "Hang up answering  machine");
    EXPECT_EQ(buttons(), 0b10001);
    EXPECT_FALSE(page->controlBox()->isEnabled());
    enum Act
    {
        LINE_UP,
        ACTIVATE,
        PICK_UP,
        HANG_UP,
        RESET,
        DEACTIVATE,
        LINE_DOWN
    };
    struct Step
    {
        Act eAct;
        int iButtons;
        bool bGroup;
        bool bActive;
        int iState;
    };
    const Step steps[] = {
        {LINE_UP, 0b10001, true, false, -1},  {ACTIVATE, 0b11110, true, true, 0},
        {PICK_UP, 0b11110, true, true, 1},    {HANG_UP, 0b11110, true, true, 3},
        {RESET, 0b11110, true, true, 3},      {DEACTIVATE, 0b10001, true, false, -1},
        {ACTIVATE, 0b11110, true, true, 0},   {LINE_DOWN, 0b10001, false, false, -1},
    };
    int k = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(k++);
        switch (s.eAct)
        {
        case LINE_UP:
            emit page->serialPage()->connectionStatusChanged(true, QStringLiteral("Baudrate: 9600 bit"));
            break;
        case LINE_DOWN:
            emit page->serialPage()->connectionStatusChanged(false, QStringLiteral("Baudrate: 9600 bit"));
            break;
        case ACTIVATE:
            QTest::mouseClick(page->activateButton(), Qt::LeftButton);
            break;
        case PICK_UP:
            QTest::mouseClick(page->pickUpButton(), Qt::LeftButton);
            break;
        case HANG_UP:
            QTest::mouseClick(page->hangUpButton(), Qt::LeftButton);
            break;
        case RESET:
            QTest::mouseClick(page->resetButton(), Qt::LeftButton);
            break;
        case DEACTIVATE:
            QTest::mouseClick(page->deactivateButton(), Qt::LeftButton);
            break;
        }
        EXPECT_EQ(buttons(), s.iButtons);
        EXPECT_EQ(page->controlBox()->isEnabled(), s.bGroup);
        EXPECT_EQ(module->isActive(), s.bActive);
        EXPECT_EQ(rec.iCallState, s.iState);
    }
    // The line's status is passed on to the overview.
    ASSERT_EQ(status.count(), 2);
    EXPECT_EQ(status.last().at(0).toBool(), false);
    EXPECT_EQ(status.last().at(1).toString(), "Baudrate: 9600 bit");
}

// The request words are whole and case-sensitive; PickUp and HangUp leave
// the buttons; anything else changes nothing.
TEST_F(AnswermaPage, RequestWordsAreWholeAndCaseSensitive)
{
    emit page->serialPage()->connectionStatusChanged(true, QString());
    struct Case
    {
        const char* pcRest;
        int iButtons;
        int iState;
    };
    const Case cases[] = {
        {"activate", 0b10001, -1}, {"Activate.", 0b10001, -1}, {"Activate", 0b11110, 0},
        {"Deactivat", 0b11110, 0}, {"PickUp", 0b11110, 1},     {"HangUp", 0b11110, 3},
        {"Reset", 0b11110, 3},     {"Serial", 0b11110, 3},     {"Deactivate", 0b10001, -1},
        {"PickUp", 0b10001, 1},    {"", 0b10001, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pcRest);
        rec.bRequestPending = 1;
        const int iBefore = rec.iCallState;
        page->handleUpdateRequest(QString::fromLatin1(c.pcRest));
        EXPECT_EQ(buttons(), c.iButtons);
        EXPECT_EQ(rec.iCallState, c.iState);
        // Only a carried-out request clears the flag.
        const bool bActed = c.iState != iBefore || std::strcmp(c.pcRest, "PickUp") == 0;
        EXPECT_EQ(rec.bRequestPending, bActed ? 0 : 1);
    }
}

TEST_F(AnswermaPage, Layout)
{
    QWidget top;
    QHBoxLayout* l = new QHBoxLayout(&top);
    l->addWidget(page.release());
    for (int w : {1100, 1600})
    {
        SCOPED_TRACE(w);
        EXPECT_EQ(layoutFaultsAt(&top, w, 600).join('\n').toStdString(), "");
        const QString file = reviewPicture(QStringLiteral("connections_answerma_%1.png").arg(w));
        if (!file.isEmpty())
            top.grab().save(file);
    }
}

}  // namespace answerma_gui_test
