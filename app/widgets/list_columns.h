#ifndef TOVIX_APP_WIDGETS_LIST_COLUMNS_H
#define TOVIX_APP_WIDGETS_LIST_COLUMNS_H

// Lets every column of a list (a protocol, an info list) take the width of
// its texts, the last one too, so that the list scrolls sideways for a long
// line instead of cutting its texts; the widths set before stay as the
// widths of an empty list.  GUI thread.

class QGroupBox;
class QTreeView;
class QTreeWidget;
class QWidget;

void fitListColumnsToContents(QTreeView* pView);

// The protocol of a connection page: the group box "Connection protocol" in
// pParent, its grid holding a list of three columns (date, time, message;
// rows in alternating colours; date and time 100 pixels wide in an empty
// list), which comes back through ppList.  GUI thread.
QGroupBox* connectionProtocolGroup(QWidget* pParent, QTreeWidget** ppList);

#endif
