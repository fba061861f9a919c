#ifndef TOVIX_APP_WIDGETS_LIST_COLUMNS_H
#define TOVIX_APP_WIDGETS_LIST_COLUMNS_H

// Lets every column of a list (a protocol, an info list) take the width of
// its texts, the last one too, so that the list scrolls sideways for a long
// line instead of cutting its texts; the widths set before stay as the
// widths of an empty list.  GUI thread.

class QTreeView;

void fitListColumnsToContents(QTreeView* pView);

#endif
