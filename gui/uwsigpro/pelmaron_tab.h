#ifndef TOVIX_GUI_UWSIGPRO_PELMARON_TAB_H
#define TOVIX_GUI_UWSIGPRO_PELMARON_TAB_H
// "Pelmaron" sub-tab of the underwater top tab: the recorded-ping reader's
// file list with the file being read marked, and its main figures.  Display
// only: it changes nothing in the core.  The reader asks for a refresh about
// ten times a second while it runs; the top tab's refresh routing calls
// updateWidgets().  GUI thread; the reader's fields are read without locks
// while the processing thread and the reader's loader job update them.

#include <QList>

#include "app/widgets/tovix_widget.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QVBoxLayout;
struct tTovixAlgCoreUwsigpro;

class TabAlgStructPelmaron : public TovixWidget
{
    Q_OBJECT
public:
    // psUwsigpro and its reader (psPelmaron) and sonar (psSonar, may be null)
    // must outlive the tab.
    TabAlgStructPelmaron(tTovixAlgCoreUwsigpro* psUwsigpro, TovixWidget* pParentTovixWidget, QWidget* pParent);

    // Re-reads the file list and the figures.
    void updateWidgets();

    // For tests and the refresh path: the labels as built so far.
    const QList<QLabel*>& fileLabels() const { return qFileLabels; }
    // The ten figures' values and, beside them, their names.
    const QList<QLabel*>& infoLabels() const { return qInfoLabels; }
    const QList<QLabel*>& infoNameLabels() const { return qInfoNameLabels; }

    // Label text of file i (0-based): "File 0<i> :\t<name>", marked with
    // " (reading)" when the reader opens file i + 1 next.
    static QString fileLabelText(int i, const char* pcName, bool bReading);

private:
    // The ten figures' values.
    void setInfoTexts();
    // Text and colour of file i's label.
    void setFileLabel(QLabel* pLabel, int i, bool bRefresh);

    tTovixAlgCoreUwsigpro* psUwsigpro;  // not owned
    QList<QLabel*> qFileLabels;         // one per file, in file order; grows, never shrinks
    QList<QLabel*> qInfoLabels;         // the ten figures' values
    QList<QLabel*> qInfoNameLabels;     // their names
    QGroupBox* qFileListGroupBox = nullptr;
    QVBoxLayout* qFileListLayout = nullptr;
    QGroupBox* qInfoGroupBox = nullptr;
    QGridLayout* qInfoLayout = nullptr;
    bool bAddSpacer = true;             // until the first refresh has closed the list with a spacer
};

#endif
