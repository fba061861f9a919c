#ifndef TOVIX_CORE_RUNTIME_REPORT_HTML_H
#define TOVIX_CORE_RUNTIME_REPORT_HTML_H

// Frame of the HTML reports (XHTML 1.0 Strict) that evaluation modules
// write: a main page and pages grouped in sections, each with a header
// (logo, title, print script), a sidebar with the table of contents, the
// owner's content and a footer with the time of the evaluation; one style
// sheet and two logo files in "<folder>/styles/" serve all pages.
//
// Pages: the main page is -10; any other is section * 10 + page, page 0
// being the section's own page and 1..9 its sub-pages.  A page file is its
// name + ".html" inside the output folder; names may hold sub-folders but
// never leave the output folder.  Links carry the prefix "" (main page),
// "../" (section page) or "../../" (sub-page).
//
// Writing a report: init; add pages; write the style sheet once; per active
// page: header (creates the file), sidebar, the owner's content appended as
// list items of the "features" list, footer.  Every text placed into a page
// is escaped.  The formula renderer is taken from a local copy (by default
// "MathJax/MathJax.js" in the style folder); nothing is loaded from outside.

#include <cstdio>

#include "core/runtime/memman.h"

enum
{
    TOVIX_HTMLOUT_MAIN_PAGE = -10,
    TOVIX_HTMLOUT_MAX_PAGES = 10
};

typedef struct tTovixAlgCoreHtmlout
{
    unsigned char bActive;                        // the owner writes pages only while set
    tTovixAlgCoreMemManagement* psMemManagement;
    char pcMainFileName[TOVIX_TEXT_SIZE];         // main page without ".html"
    const char* pcOutputFolder;                   // caller's text, must outlive the module
    char pcTitle[TOVIX_TEXT_SIZE];
    char pcPrintIcon[TOVIX_TEXT_SIZE];            // relative to the output folder
    char*** pppcFileNames;                        // [sections][pages][256], without ".html"
    unsigned char** ppbOutputActive;              // [sections][pages]
    int iSections;
    int iPagesPerSection;                         // at most 10
    char*** pppcSidebarEntries;                   // [sections][pages][256]
    unsigned char bPrintAll;                      // print button prints every page
    // Formula renderer script: relative to the style folder, or absolute.
    char pcFormulaRenderer[TOVIX_TEXT_SIZE];
} tTovixAlgCoreHtmlout;

// Null when a table cannot be allocated or the arguments are unusable.
tTovixAlgCoreHtmlout* TovixAlgCoreHtmloutInit(tTovixAlgCoreMemManagement* psParentMem, const char* pcOutputFolder,
                                              int iSections, int iPagesPerSection, const char* pcMainFileName,
                                              const char* pcTitle);
int TovixAlgCoreHtmloutAddPage(tTovixAlgCoreHtmlout* psHtml, int iSection, int iPage, const char* pcSidebarText,
                               const char* pcFileName);
int TovixAlgCoreHtmloutSetPageActive(tTovixAlgCoreHtmlout* psHtml, unsigned char bFlag, int iPageNumber);
// 0, 1 when a logo file was not written completely, -1 when the style sheet was not.
int TovixAlgCoreHtmloutWriteStyleSheet(tTovixAlgCoreHtmlout* psHtml);
// pcStylePrefix: the style folder as seen from the page ("./styles/" on the main page).
int TovixAlgCoreHtmloutWriteHeader(tTovixAlgCoreHtmlout* psHtml, int iPageNumber, const char* pcStylePrefix);
int TovixAlgCoreHtmloutWriteSidebar(tTovixAlgCoreHtmlout* psHtml, int iPageNumber);
int TovixAlgCoreHtmloutWriteFooter(tTovixAlgCoreHtmlout* psHtml, int iPageNumber);
int TovixAlgCoreHtmloutWriteLogo(FILE* psFile);
// Path of a page's file (for the owner's content); 0 or -1.
int TovixAlgCoreHtmloutGetPagePath(const tTovixAlgCoreHtmlout* psHtml, int iPageNumber, char* pcBuffer, int iSize);
// Escapes a text for HTML content and attributes (&, <, >, ", ' and every
// non-ASCII character as a character reference); the result is cut to iSize.
void TovixAlgCoreHtmlEscape(const char* pcText, char* pcBuffer, int iSize);
int TovixAlgCoreHtmloutFree(tTovixAlgCoreHtmlout* psHtml);

#endif
