#pragma once

#include <QString>

// Pictures of the program's own windows, taken just before the GUI is taken
// down at the end of a run: the examples' end-to-end runs and the README's
// pictures are made from them.  The folder comes from the environment
// variable TOVIX_WINDOW_PICTURES; without it nothing is taken.

// Saves every visible top-level window as "<name>.png" in folderPath (made
// when missing), the name built from the window's object name or class with
// safe characters only.  Returns the number of pictures saved; a picture
// that cannot be written is reported at warning level with its file name.
int saveWindowPictures(const QString& folderPath);

// The folder TOVIX_WINDOW_PICTURES names, or an empty string.
QString windowPicturesFolder();
