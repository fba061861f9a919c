#ifndef TOVIX_GUI_DIALOG_DIALOG_TAB_H
#define TOVIX_GUI_DIALOG_DIALOG_TAB_H

// Tab and parameter object of the dialog-system top: a block diagram of
// speech recognition, dialog manager and text-to-speech (not built yet, so
// their blocks are disabled), and the writer of dialog.ini.  GUI thread
// only; the module must outlive both.

#include <QDateTime>
#include <QString>

#include "app/widgets/tovix_widget.h"
#include "ini/config_ini.h"

struct tTovixAlgCoreDialog;
class TabAlgoStructureCommonOverviewGui;

class TabAlgoStructureTovixDialog : public TovixWidget
{
    Q_OBJECT
public:
    TabAlgoStructureTovixDialog(tTovixAlgCoreDialog* psDialog, TovixWidget* pParentTovixWidget, QWidget* pParent);
    TovixTabWidget* tabs() const { return m_pTabs; }
    TabAlgoStructureCommonOverviewGui* overview() const { return m_pOverview; }

public slots:
    void handleUpdateRequest(const QString& qPath);

private:
    void buildDialogOverviewPage();
    tTovixAlgCoreDialog* m_psDialog;  // not owned
    TovixTabWidget* m_pTabs;
    TabAlgoStructureCommonOverviewGui* m_pOverview = nullptr;
};

class TovixAlgstructDialog final : public TovixAlgstructConfigIni
{
public:
    explicit TovixAlgstructDialog(tTovixAlgCoreDialog* psDialog);
    ~TovixAlgstructDialog();
    TovixAlgstructDialog(const TovixAlgstructDialog&) = delete;
    TovixAlgstructDialog& operator=(const TovixAlgstructDialog&) = delete;
    QString generateIniText() const override;
    QString generateIniText(const QDateTime& when) const;

private:
    tTovixAlgCoreDialog* m_psDialog;  // not owned
};

#endif
