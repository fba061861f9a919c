/*
 * Writes the pages of an XHTML report into an output folder, together with the style sheet and
 * logo files they link to. Init builds the page tables and AddPage names and activates a page;
 * then header, sidebar and footer each open the page file, add their part and close it again. The
 * header starts the file anew and the other two append, so they must run in that order, with the
 * page's content appended between sidebar and footer. Tags opened by one part are closed by a
 * later one. The parts share the tables of names, sidebar texts and active flags, which they read
 * at the moment they run.
 */
#include "core/runtime/report_html.h"

#include <cstdarg>
#include <cstring>
#include <ctime>

#include "core/runtime/app_services.h"
#include "core/runtime/helpers.h"
#include "core/runtime/message.h"
#include "core/runtime/module.h"

namespace
{

// The report logo: a 32 x 16 GIF in the report colours, written to both
// logo files.
const unsigned char kLogo[] = {
    0x47,0x49,0x46,0x38,0x39,0x61,0x20,0x00,0x10,0x00,0x81,0x00,0x00,0xff,0xff,0xff,0x24,0x51,0x85,0xb9,0xd2,0xe3,
    0xee,0xee,0xee,0x2c,0x00,0x00,0x00,0x00,0x20,0x00,0x10,0x00,0x00,0x02,0xff,0x94,0x28,0x51,0xa2,0x44,0x89,0x12,
    0x25,0x4a,0x94,0x28,0x51,0xa2,0x44,0x89,0x12,0x25,0x4a,0x54,0x98,0x30,0x61,0xc2,0x84,0x09,0x13,0x26,0x4c,0x98,
    0x30,0x61,0xc2,0x84,0x09,0x13,0x46,0x54,0x98,0x30,0x61,0xc2,0x84,0x09,0x13,0x26,0x4c,0x98,0x30,0x61,0xc2,0x84,
    0x09,0x13,0x46,0x44,0x98,0x30,0x61,0x42,0x84,0x09,0x13,0x26,0x44,0x98,0x30,0x61,0x42,0x84,0x09,0x13,0x46,0x14,
    0x98,0x30,0x61,0xc2,0x80,0x09,0x13,0x26,0x0c,0x98,0x30,0x61,0xc2,0x80,0x09,0x13,0x46,0x54,0x88,0x30,0x61,0xc2,
    0x84,0x08,0x13,0x26,0x4c,0x88,0x30,0x61,0xc2,0x84,0x08,0x13,0x46,0x54,0x18,0x30,0x61,0xc2,0x84,0x01,0x13,0x26,
    0x4c,0x18,0x30,0x61,0xc2,0x84,0x01,0x13,0x46,0x54,0x98,0x10,0x61,0xc2,0x84,0x09,0x11,0x26,0x4c,0x98,0x10,0x61,
    0xc2,0x84,0x09,0x11,0x46,0x54,0x98,0x30,0x60,0xc2,0x84,0x09,0x03,0x26,0x4c,0x98,0x30,0x60,0xc2,0x84,0x09,0x03,
    0x46,0x54,0x98,0x30,0x21,0xc2,0x84,0x09,0x13,0x22,0x4c,0x98,0x30,0x21,0xc2,0x84,0x09,0x13,0x42,0x54,0x98,0x30,
    0x61,0xc0,0x84,0x09,0x13,0x06,0x4c,0x98,0x30,0x61,0xc0,0x84,0x09,0x13,0x06,0x44,0x98,0x30,0x61,0x42,0x84,0x09,
    0x13,0x26,0x44,0x98,0x30,0x61,0x42,0x84,0x09,0x13,0x46,0x14,0x98,0x30,0x61,0xc2,0x80,0x09,0x13,0x26,0x0c,0x98,
    0x30,0x61,0xc2,0x80,0x09,0x13,0x46,0x54,0x98,0x30,0x61,0xc2,0x84,0x09,0x13,0x26,0x4c,0x98,0x30,0x61,0xc2,0x84,
    0x09,0x13,0x46,0x54,0x98,0x30,0x22,0x61,0xc2,0x84,0x09,0x13,0x26,0x4c,0x98,0x30,0x61,0xc2,0x84,0x09,0x13,0x46,
    0x94,0x28,0x51,0xa2,0x44,0x89,0x12,0x25,0x4a,0x94,0x28,0x51,0xa2,0x44,0x89,0x12,0x25,0x4a,0x2c,0x00,0x3b
};

// Start value of a page's link prefix; pageUsable sets the real one whenever it returns true.
const char* const kNoLink = "";

// One line of a page: three blanks per nesting level, CR LF at the end.
void line(FILE* ps, int iLevel, const char* pcFormat, ...) __attribute__((format(printf, 3, 4)));
// Write errors are not checked here: the stream remembers them and finish reports them once per
// file. The format attribute makes the compiler check the arguments, so text from outside goes in
// through "%s" and not as the format.
void line(FILE* ps, int iLevel, const char* pcFormat, ...)
{
    for (int i = 0; i < iLevel; i++)
        std::fputs("   ", ps);
    va_list args;
    va_start(args, pcFormat);
    std::vfprintf(ps, pcFormat, args);
    va_end(args);
    std::fputs("\r\n", ps);
}

// Closes a page file; a failed write is reported with the file name.
int finish(FILE* ps, const char* pcPath)
{
    // The error flag has to be read before fclose, after which the stream no longer exists. fclose
    // can fail by itself while flushing buffered text, so both results count.
    const bool bError = std::ferror(ps) != 0;
    if (std::fclose(ps) != 0 || bError)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Could not write the html output file %s.", pcPath);
        return -1;
    }
    return 0;
}

// Page file names: letters, digits, '_', '-', '.', and '/' between
// sub-folders; never absolute, never "..".
bool pageNameIsSafe(const char* pcName, bool bAllowFolders)
{
    // ".." is refused anywhere in the name, so "a..b" fails as well as "../b". Null and empty
    // names end here, before the loop reads a character.
    if (pcName == nullptr || pcName[0] == '\0' || pcName[0] == '/' || std::strstr(pcName, "..") != nullptr ||
        std::strstr(pcName, "//") != nullptr)
        return false;
    for (const char* pc = pcName; *pc != '\0'; pc++)
    {
        const char c = *pc;
        const bool bPlain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                            c == '-' || c == '.';
        // Backslash, colon, blanks, quotes and "<" all fail this test. The page writers rely on
        // that: they put page names into links and script text without escaping them.
        if (!bPlain && !(bAllowFolders && c == '/'))
            return false;
    }
    return true;
}

// Splits a page number into section (tens) and position in the section (last digit): 23 gives
// section 2, position 3, and is valid with at least 3 sections of at least 4 pages. Position 0 is
// the section's own page. The outputs may be written even when the result is false, so use them
// only after true.
bool decodePage(const tTovixAlgCoreHtmlout* ps, int iPage, int* piSection, int* piSub)
{
    if (iPage < 0)
        return false;
    *piSection = iPage / 10;
    *piSub = iPage % 10;
    return *piSection < ps->iSections && *piSub < ps->iPagesPerSection;
}

// Page prefix of links on a page, and whether the page may be written.
// Reports the given warning for an inactive or unknown page.
bool pageUsable(const tTovixAlgCoreHtmlout* ps, int iPage, const char** ppcPrefix, const char* pcWarning)
{
    if (iPage == TOVIX_HTMLOUT_MAIN_PAGE)
    {
        *ppcPrefix = "";
        // The main page has no entry in the tables and no active flag, so it can be written at any
        // time. It lies directly in the output folder.
        return true;
    }
    // The way back to the output folder follows from the page number, not from the stored file
    // name: page 20 gets "../" and page 23 gets "../../". Links work only if section pages are
    // named one folder deep and sub-pages two folders deep.
    int s = 0, p = 0;
    if (!decodePage(ps, iPage, &s, &p) || ps->ppbOutputActive[s][p] != 1)
    {
        TovixAlgCoreMessage(pcWarning, TOVIX_MESSAGE_WARNING);
        return false;
    }
    *ppcPrefix = p != 0 ? "../../" : "../";
    return true;
}

// Indexes the table without a range check; the number must be the main page or have passed
// decodePage first, as in TovixAlgCoreHtmloutGetPagePath.
const char* pageName(const tTovixAlgCoreHtmlout* ps, int iPage)
{
    if (iPage == TOVIX_HTMLOUT_MAIN_PAGE)
        return ps->pcMainFileName;
    return ps->pppcFileNames[iPage / 10][iPage % 10];
}

// Opens a page file; a file that cannot be opened is reported.
FILE* openPage(const tTovixAlgCoreHtmlout* ps, int iPage, const char* pcMode, char* pcPath)
{
    // pcPath must have room for TOVIX_TEXT_SIZE bytes. It is filled here and handed back, as the
    // caller needs it again for the message in finish.
    if (TovixAlgCoreHtmloutGetPagePath(ps, iPage, pcPath, TOVIX_TEXT_SIZE) != 0)
        return nullptr;
    // Folders are made only when a page is started; the appending parts find them in place. For
    // "out/a/b.html" the folder made is "out/a".
    if (pcMode[0] == 'w')
    {
        // Sub-folders of the page inside the output folder.
        char pcFolder[TOVIX_TEXT_SIZE];
        // Works on a copy, because cutting at the last slash would destroy the path that fopen
        // needs below.
        std::memcpy(pcFolder, pcPath, TOVIX_TEXT_SIZE);
        char* pcSlash = std::strrchr(pcFolder, '/');
        if (pcSlash != nullptr)
        {
            *pcSlash = '\0';
            makePath(pcFolder);
        }
    }
    FILE* psFile = std::fopen(pcPath, pcMode);
    if (psFile == nullptr)
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The output file %s, could not be opened!", pcPath);
    return psFile;
}

// strncpy writes no terminator when the source fills the buffer, so the last byte is set by hand.
// Longer text is cut at TOVIX_TEXT_SIZE - 1 characters, and null counts as empty text.
void copyText(char* pcDestination, const char* pcSource)
{
    if (pcSource == nullptr)
        pcSource = "";
    std::strncpy(pcDestination, pcSource, TOVIX_TEXT_SIZE - 1);
    pcDestination[TOVIX_TEXT_SIZE - 1] = '\0';
}

// Escaped text in a buffer large enough for any 255-character input.
struct Escaped
{
    // Keeps the escaped text inside the object, so it stays valid until the end of the caller's
    // scope and needs no release. Use a named object when several output lines refer to the text.
    // Input that does not fit is cut between two characters.
    explicit Escaped(const char* pc) { TovixAlgCoreHtmlEscape(pc, text, sizeof(text)); }
    char text[TOVIX_TEXT_SIZE * 10];
};

// Style sheet: one rule per line, grouped by media.
const char* const kStyleAll[] = {
    "body { margin: 0; padding: 0; background-color: #EEEEEE; font-size: small; font-family: Arial, Helvetica, Verdana, sans-serif; }",
    "#FlipPic_container { width: 700px; height: 400px; margin: 0 auto; position: relative; perspective: 1000px; }",
    "#FlipPic_card { width: 100%; height: 100%; position: absolute; transform-style: preserve-3d; transition: transform 1.0s; }",
    "#FlipPic_container:active #FlipPic_card { transform: rotateY(180deg); }",
    "#FlipPic_card .face { position: absolute; width: 100%; height: 100%; backface-visibility: hidden; }",
    "#FlipPic_card .face.back { transform: rotateY(180deg); }",
    "#wrapper { background-color: #EEEEEE; color: black; margin: 2px; padding: 2px; }",
    "#screen_tagline, #print_tagline { border: 1px solid #b9d2e3; background-color: white; color: #245185; }",
    "#screen_tagline h1, #print_tagline h1 { font-size: 150%; font-weight: bold; }",
    "#logo_zel { width: 120px; }",
    "#main { width: 1000px; }",
    "#content { border: 1px solid #b9d2e3; background-color: white; }",
    "#content .inner { margin: 10px; }",
    "#content h1 { font-size: 150%; font-weight: bold; }",
    "#content h2 { font-size: 110%; border-bottom: 1px solid #b9d2e3; }",
    "#content h3 { font-size: 130%; }",
    "ul.features { list-style-type: none; padding: 0; }",
    "p.author { font-weight: bold; }",
    "p.more { text-align: right; }",
    "#sidebar2 { float: left; width: 169px; border: 1px solid #b9d2e3; background-color: white; }",
    "#sidebar2 a { color: #245185; font-weight: bold; }",
    "#sidebar2 h3 { font-size: 110%; border-bottom: 1px solid #b9d2e3; }",
    "#nav { list-style-type: none; padding: 0; margin: 0; }",
    "#nav li { border-bottom: 1px solid #b9d2e3; }",
    "#nav a { text-decoration: none; }",
    "#screen_footer, #print_footer { border: 1px solid #b9d2e3; background-color: white; }",
    "#screen_footer p, #print_footer p { color: #256290; }",
    ".myTable, .result_overview, .formula, .definitions, .performance_classes, .quality_classes, .parameter_settings { border-collapse: collapse; border: 1px solid #E3E4FA; page-break-inside: avoid; }",
    ".myTable td, .result_overview td, .formula td, .definitions td, .performance_classes td, .quality_classes td, .parameter_settings td { border: 1px solid #E3E4FA; padding: 3px; }",
    ".result_overview { background-color: #F3F3F3; margin: 0 auto; }",
    ".definitions { font-size: 90%; }",
    ".performance_classes { font-size: 90%; } .performance_classes td { vertical-align: top; }",
    ".quality_classes td:nth-child(3n) { text-align: right; }",
    ".parameter_settings td:nth-child(odd) { text-align: left; } .parameter_settings td:nth-child(even) { text-align: right; }",
    "button.playbutton, button.pausebutton { border: none; background: transparent; }",
};
// The floating sidebar takes 169 px plus two 1 px borders, 171 px in all; the content's left
// margin of 180 px keeps clear of it. Change the two widths together. The print variants of
// tagline and footer are hidden here.
const char* const kStyleScreen[] = {
    "body { width: 1190px; min-width: 810px; margin: 0 auto; }",
    "#screen_tagline { width: 989px; }",
    "#print_tagline, #print_footer { display: none; }",
    "#content { margin-left: 180px; }",
    "#screen_footer { width: 809px; margin-left: 185px; }",
    "table.tagline { width: 1000px; }",
    ".formula { width: 750px; }",
    ".definitions { width: 768px; } .definitions td:first-child { width: 200px; }",
    ".performance_classes td:first-child { width: 145px; } .performance_classes td:nth-child(2) { width: 608px; }",
    ".quality_classes { width: 768px; } .quality_classes td:first-child { width: 150px; } .quality_classes td:nth-child(2) { width: 200px; }",
    ".parameter_settings { width: 768px; } .parameter_settings td:first-child { width: 384px; }",
    ".result_overview td:first-child { width: 245px; }",
};
// Counterpart of the screen rules: hides the screen tagline, the screen footer and the sidebar,
// and drops the content's left margin, which has no sidebar to clear on paper.
const char* const kStylePrint[] = {
    "body { width: 600px; min-width: 500px; }",
    "#FlipPic_container { width: 600px; height: 400px; }",
    "#screen_tagline, #sidebar2, #screen_footer { display: none; }",
    "#print_tagline { width: 660px; }",
    "#main { width: 662px; }",
    "#content { margin: 0; }",
    "#print_footer { width: 650px; }",
    "table.tagline { width: 650px; }",
    ".formula { width: 650px; }",
    ".definitions { width: 630px; } .definitions td:first-child { width: 100px; }",
    ".quality_classes { width: 630px; } .quality_classes td:first-child { width: 130px; } .quality_classes td:nth-child(2) { width: 130px; }",
    ".parameter_settings { width: 630px; } .parameter_settings td:first-child { width: 384px; }",
    ".result_overview td:first-child { width: 120px; }",
    "img { max-width: 100%; }",
};

// Wraps a group of rules in one media block. iCount is the number of entries, not bytes.
void writeMedia(FILE* ps, const char* pcMedia, const char* const* ppcRules, size_t iCount)
{
    line(ps, 0, "@media %s {", pcMedia);
    // The rules contain percent signs ("font-size: 150%"), so they must be passed as an argument;
    // used as the format they would be read as conversions.
    for (size_t i = 0; i < iCount; i++)
        line(ps, 1, "%s", ppcRules[i]);
    line(ps, 0, "}");
}

// Writes the texts into the markup as they come, so link, style prefix and title must already be
// escaped. The id decides through the style sheet whether the block shows on screen or on paper.
void writeTagline(FILE* ps, const char* pcId, const char* pcStyle, const char* pcMainLink, const char* pcTitle)
{
    line(ps, 3, "<div id=\"%s\">", pcId);
    line(ps, 4, "<table class=\"tagline\">");
    line(ps, 5, "<tr>");
    line(ps, 6, "<td><a href=\"%s\"><img src=\"%szel_logo.gif\" alt=\"Logo Zel\" width=\"120\" style=\"border: 0\" /></a></td>",
         pcMainLink, pcStyle);
    line(ps, 6, "<td><h1>%s</h1></td>", pcTitle);
    line(ps, 5, "</tr>");
    line(ps, 4, "</table>");
    line(ps, 3, "</div>");
}

}  // namespace

void TovixAlgCoreHtmlEscape(const char* pcText, char* pcBuffer, int iSize)
{
    // With a usable buffer the result is a terminated string in every case: null text gives an
    // empty one, and text that is too long gives its beginning.
    if (pcBuffer == nullptr || iSize < 1)
        return;
    int n = 0;
    pcBuffer[0] = '\0';
    if (pcText == nullptr)
        return;
    const unsigned char* pc = reinterpret_cast<const unsigned char*>(pcText);
    while (*pc != '\0')
    {
        // The longest piece is the reference to the highest code point, "&#1114111;", 10
        // characters and the terminator.
        char pcPiece[16];
        unsigned int c = *pc;
        int iUsed = 1;
        // UTF-8 sequences become one character reference; a byte that does
        // not start a valid sequence is taken as Latin-1.
        int iMore = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        // The test for two following bytes above also catches 0xF8 to 0xFF, which start no valid
        // sequence; they are set back to single bytes here.
        if (c >= 0xF8)
            iMore = 0;
        if (iMore > 0)
        {
            // The shifted mask keeps the payload bits of the first byte: 0x1F, 0x0F or 0x07 for
            // one, two or three following bytes. For E2 82 AC the value goes 2, then 2 * 64 + 2 =
            // 130, then 130 * 64 + 44 = 8364, written as "&#8364;".
            unsigned int u = c & (0x3Fu >> iMore);
            bool bValid = true;
            for (int k = 1; k <= iMore; k++)
            {
                // The terminating zero fails this test too, so a sequence cut off at the end of
                // the text does not make the loop read past it.
                if ((pc[k] & 0xC0) != 0x80)
                {
                    bValid = false;
                    break;
                }
                u = (u << 6) | (pc[k] & 0x3Fu);
            }
            // Surrogates and values above 0x10FFFF are no characters, and a reference to one would
            // make the page malformed. Such a sequence is not consumed as a whole: its first byte
            // is written as Latin-1 and the next round starts at the following byte.
            if (bValid && u <= 0x10FFFF && !(u >= 0xD800 && u <= 0xDFFF))
            {
                c = u;
                iUsed = 1 + iMore;
            }
        }
        // The tests see the decoded value, not the raw byte. From 0x7F on a numeric reference is
        // written, so the result is plain ASCII and does not depend on the character set the page
        // declares.
        if (c == '&')
            std::strcpy(pcPiece, "&amp;");
        else if (c == '<')
            std::strcpy(pcPiece, "&lt;");
        else if (c == '>')
            std::strcpy(pcPiece, "&gt;");
        else if (c == '"')
            std::strcpy(pcPiece, "&quot;");
        else if (c == '\'')
            std::strcpy(pcPiece, "&#39;");
        else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            std::strcpy(pcPiece, " ");  // not allowed in XML at all
        else if (c >= 0x7F)
            std::snprintf(pcPiece, sizeof(pcPiece), "&#%u;", c);
        else
        {
            pcPiece[0] = static_cast<char>(c);
            pcPiece[1] = '\0';
        }
        const int iLength = static_cast<int>(std::strlen(pcPiece));
        // The comparison with ">=" keeps one byte for the terminator. With a size of 6 and the
        // text "a&", n is 1 and "&amp;" has 5 characters: 6 >= 6 stops, and the result is "a".
        if (n + iLength >= iSize)
            break;  // never half an entity
        // Copies the terminator along, so the buffer is a complete string after each round and the
        // loop may stop at any point.
        std::memcpy(pcBuffer + n, pcPiece, static_cast<size_t>(iLength) + 1);
        n += iLength;
        pc += iUsed;
    }
}

tTovixAlgCoreHtmlout* TovixAlgCoreHtmloutInit(tTovixAlgCoreMemManagement* psParentMem, const char* pcOutputFolder,
                                              int iSections, int iPagesPerSection, const char* pcMainFileName,
                                              const char* pcTitle)
{
    TovixAlgCoreMessage("Initialization of html_output...", TOVIX_MESSAGE_DEBUG);
    // The number of pages per section needs an upper limit because a page number has just one
    // decimal digit for the position; a larger position would be read as a page of the next
    // section.
    if (pcOutputFolder == nullptr || iSections < 1 || iPagesPerSection < 1 ||
        iPagesPerSection > TOVIX_HTMLOUT_MAX_PAGES)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Html output: %d sections of %d pages cannot be written.",
                             iSections, iPagesPerSection);
        return nullptr;
    }
    // No folders in the main page's name: links to it are made of a page's prefix and this name,
    // and links on it start in the output folder itself.
    if (!pageNameIsSafe(pcMainFileName, false))
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Html output: the main page name %s is not allowed.",
                             pcMainFileName ? pcMainFileName : "");
        return nullptr;
    }
    tTovixAlgCoreHtmlout* ps = nullptr;
    tTovixAlgCoreMemManagement* psMem = nullptr;
    if (TovixAlgCoreModuleInit(&ps, &psMem, psParentMem, nullptr, nullptr, static_cast<int>(sizeof(tTovixAlgCoreHtmlout)),
                               "Htmlout", "HTML output", 0, 0.0f) != 0 ||
        ps == nullptr)
        return nullptr;
    ps->psMemManagement = psMem;
    // Only the pointer is kept, so the caller's string must stay valid and unchanged until
    // TovixAlgCoreHtmloutFree. The main file name and the title, in contrast, are copied.
    ps->pcOutputFolder = pcOutputFolder;
    // Both counts must be set before the tables are allocated: on a failed allocation
    // TovixAlgCoreHtmloutFree uses them to release what was made.
    ps->iSections = iSections;
    ps->iPagesPerSection = iPagesPerSection;
    copyText(ps->pcMainFileName, pcMainFileName);
    copyText(ps->pcTitle, pcTitle);
    copyText(ps->pcPrintIcon, "pics/print.png");
    copyText(ps->pcFormulaRenderer, "MathJax/MathJax.js");
    if (TovixAlgCoreMemmanAlloc3D(&ps->pppcFileNames, iSections, iPagesPerSection, TOVIX_TEXT_SIZE, 1, "pppcFileNames",
                                  psMem) != 0 ||
        TovixAlgCoreMemmanAlloc2D(&ps->ppbOutputActive, iSections, iPagesPerSection, 1, "ppbOutputActive", psMem) != 0 ||
        TovixAlgCoreMemmanAlloc3D(&ps->pppcSidebarEntries, iSections, iPagesPerSection, TOVIX_TEXT_SIZE, 1,
                                  "pppcSidebarEntries", psMem) != 0)
    {
        // The chain of allocations stops at the first failure; tables not made by then are null
        // and skipped by the release.
        TovixAlgCoreHtmloutFree(ps);
        return nullptr;
    }
    return ps;
}

int TovixAlgCoreHtmloutAddPage(tTovixAlgCoreHtmlout* ps, int iSection, int iPage, const char* pcSidebarText,
                               const char* pcFileName)
{
    if (ps == nullptr || iPage < 0)
        return -1;
    // The range test below would refuse -1 as well; it is tested first to get a warning of its
    // own.
    if (iSection == -1)
    {
        TovixAlgCoreMessage("There is no main section for html output.", TOVIX_MESSAGE_WARNING);
        return -1;
    }
    if (iSection < 0 || iSection >= ps->iSections || iPage >= ps->iPagesPerSection)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Html output: there is no page %d in section %d.", iPage, iSection);
        return -1;
    }
    // The 6 covers ".html" and the terminator, so the longest name accepted has TOVIX_TEXT_SIZE -
    // 6 characters and copyText does not cut it. The name check must come first, since it turns
    // away null before strlen.
    if (!pageNameIsSafe(pcFileName, true) || std::strlen(pcFileName) + 6 > TOVIX_TEXT_SIZE)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "Html output: the page name %.160s is not allowed.",
                             pcFileName ? pcFileName : "");
        return -1;
    }
    // Adding a page at a position already in use replaces its text and name and makes it active
    // again.
    copyText(ps->pppcSidebarEntries[iSection][iPage], pcSidebarText);
    copyText(ps->pppcFileNames[iSection][iPage], pcFileName);
    ps->ppbOutputActive[iSection][iPage] = 1;
    return 0;
}

int TovixAlgCoreHtmloutSetPageActive(tTovixAlgCoreHtmlout* ps, unsigned char bFlag, int iPageNumber)
{
    int s = 0, p = 0;
    if (ps == nullptr || !decodePage(ps, iPageNumber, &s, &p))
        return -1;
    // The flag is stored as given, but the writers test for exactly 1: any other value switches
    // the page off. Name and sidebar text stay, so a page can be switched on again without adding
    // it anew.
    ps->ppbOutputActive[s][p] = bFlag;
    return 0;
}

// Gives the path whether or not the page is active. decodePage is called for its range check,
// which pageName depends on; the main page is tested before it because it is not part of the
// tables. A nonzero result means there is no path to use.
int TovixAlgCoreHtmloutGetPagePath(const tTovixAlgCoreHtmlout* ps, int iPageNumber, char* pcBuffer, int iSize)
{
    int s = 0, p = 0;
    if (ps == nullptr || pcBuffer == nullptr ||
        (iPageNumber != TOVIX_HTMLOUT_MAIN_PAGE && !decodePage(ps, iPageNumber, &s, &p)))
        return -1;
    return TovixAlgCoreFormatString(pcBuffer, iSize, "%s/%s.html", ps->pcOutputFolder, pageName(ps, iPageNumber));
}

int TovixAlgCoreHtmloutWriteLogo(FILE* psFile)
{
    // The file stays open and belongs to the caller, who must also check fclose, since buffered
    // bytes may fail only there.
    if (psFile == nullptr)
        return 1;
    return std::fwrite(kLogo, 1, sizeof(kLogo), psFile) == sizeof(kLogo) ? 0 : 1;
}

// Returns 0 when everything was written, 1 when just a logo failed, and -1 when the style sheet
// failed, whatever became of the logos.
int TovixAlgCoreHtmloutWriteStyleSheet(tTovixAlgCoreHtmlout* ps)
{
    if (ps == nullptr)
        return -1;
    char pcPath[TOVIX_TEXT_SIZE];
    int iResult = 0;
    // A folder that could not be made is not reported here; it shows when opening the style sheet
    // fails.
    if (TovixAlgCoreFormatString(pcPath, sizeof(pcPath), "%s/styles", ps->pcOutputFolder) == 0)
        makePath(pcPath);
    if (TovixAlgCoreFormatString(pcPath, sizeof(pcPath), "%s/styles/styles.css", ps->pcOutputFolder) != 0)
        return -1;
    FILE* psFile = std::fopen(pcPath, "w");
    if (psFile == nullptr)
    {
        TovixAlgCoreMessagef(TOVIX_MESSAGE_WARNING, "The style sheet %s could not be written!", pcPath);
        iResult = -1;
    }
    else
    {
        // The general rules must come first. For equal selectors the later rule wins in CSS:
        // #FlipPic_container is 700px wide here and 600px in the print group.
        writeMedia(psFile, "all", kStyleAll, sizeof(kStyleAll) / sizeof(kStyleAll[0]));
        writeMedia(psFile, "screen", kStyleScreen, sizeof(kStyleScreen) / sizeof(kStyleScreen[0]));
        writeMedia(psFile, "print", kStylePrint, sizeof(kStylePrint) / sizeof(kStylePrint[0]));
        if (finish(psFile, pcPath) != 0)
            iResult = -1;
    }
    const char* const ppcLogos[] = {"zel_logo.gif", "zel_logo.ico"};
    for (const char* pcLogo : ppcLogos)
    {
        bool bWritten = false;
        if (TovixAlgCoreFormatString(pcPath, sizeof(pcPath), "%s/styles/%s", ps->pcOutputFolder, pcLogo) == 0)
        {
            // Binary mode, so that no byte of the image is changed as a line end.
            FILE* psLogo = std::fopen(pcPath, "wb");
            if (psLogo != nullptr)
            {
                bWritten = TovixAlgCoreHtmloutWriteLogo(psLogo) == 0;
                // fclose stands on the left of "&&" so that it runs even after a failed write;
                // swapped, a failure would leave the file open.
                bWritten = std::fclose(psLogo) == 0 && bWritten;
            }
        }
        if (!bWritten)
        {
            TovixAlgCoreMessage("The Zel logo file can not be written!", TOVIX_MESSAGE_WARNING);
            // A -1 from the style sheet is kept and not weakened to 1.
            if (iResult == 0)
                iResult = 1;
        }
    }
    return iResult;
}

// Starts the page file, dropping any earlier content, and leaves the wrapper and header divs open
// for the footer to close. pcStylePrefix leads from this page to the styles folder, ends with a
// slash, and may be null.
int TovixAlgCoreHtmloutWriteHeader(tTovixAlgCoreHtmlout* ps, int iPageNumber, const char* pcStylePrefix)
{
    if (ps == nullptr)
        return -1;
    const char* pcPrefix = kNoLink;
    if (!pageUsable(ps, iPageNumber, &pcPrefix,
                    "Header: The choosen sidebar level is not activated for the output."))
        return -1;
    char pcPath[TOVIX_TEXT_SIZE];
    FILE* psFile = openPage(ps, iPageNumber, "w", pcPath);
    if (psFile == nullptr)
        return -1;

    const Escaped sStyle(pcStylePrefix ? pcStylePrefix : "");
    const Escaped sTitle(ps->pcTitle);
    char pcMainLink[TOVIX_TEXT_SIZE * 2];
    // Twice the text size holds the longest case: a prefix of 6 characters, the name and ".html".
    std::snprintf(pcMainLink, sizeof(pcMainLink), "%s%s.html", pcPrefix, ps->pcMainFileName);
    char pcRenderer[TOVIX_TEXT_SIZE * 2];
    // An absolute renderer path becomes a file URL. A relative one is taken from the style folder:
    // with the prefix "../styles/", "MathJax/MathJax.js" gives "../styles/MathJax/MathJax.js".
    if (ps->pcFormulaRenderer[0] == '/')
        std::snprintf(pcRenderer, sizeof(pcRenderer), "file://%s", ps->pcFormulaRenderer);
    else
        std::snprintf(pcRenderer, sizeof(pcRenderer), "%s%s", pcStylePrefix ? pcStylePrefix : "",
                      ps->pcFormulaRenderer);
    const Escaped sRenderer(pcRenderer);

    line(psFile, 0, "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">");
    line(psFile, 0, "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">");
    line(psFile, 1, "<head>");
    line(psFile, 2, "<title>%s</title>", sTitle.text);
    line(psFile, 2, "<link rel=\"shortcut icon\" href=\"%szel_logo.ico\" />", sStyle.text);
    line(psFile, 2, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />");
    line(psFile, 2, "<link rel=\"stylesheet\" type=\"text/css\" href=\"%sstyles.css\" />", sStyle.text);
    line(psFile, 2, "<script type=\"text/javascript\" src=\"%s?config=TeX-AMS-MML_HTMLorMML\"></script>",
         sRenderer.text);

    // Print script; page names hold only safe characters, so they go into
    // the script text as they are.
    int iPages = 1;
    line(psFile, 2, "<script type=\"text/javascript\">");
    // The CDATA marks let "<" and "&&" stand in the script when the page is read as XML; the
    // slashes hide the marks from JavaScript.
    line(psFile, 2, "//<![CDATA[");
    line(psFile, 3, "var pages = new Array(");
    line(psFile, 4, "\"%s%s.html\"", pcPrefix, ps->pcMainFileName);
    // The list holds the pages active at this moment. A page added or switched later is not
    // reflected in headers already written, so set up the pages before writing the first one.
    for (int s = 0; s < ps->iSections; s++)
    {
        for (int p = 0; p < ps->iPagesPerSection; p++)
        {
            if (ps->ppbOutputActive[s][p] != 1)
                continue;
            // The main page is the first entry in every case, so each further entry can bring its
            // own leading comma and none is left over at the end.
            line(psFile, 4, ", \"%s%s.html\"", pcPrefix, ps->pppcFileNames[s][p]);
            iPages++;
        }
    }
    line(psFile, 3, ");");
    line(psFile, 3, "var printWindows = new Array();");
    line(psFile, 3, "function PrintReport() {");
    line(psFile, 4, "for (var i = 0; i < pages.length; i++) {");
    line(psFile, 5, "printWindows[i] = window.open(pages[i], \"\", \"width=10,height=10\");");
    line(psFile, 4, "}");
    // Time for the opened windows to load before printing, one second per page in milliseconds:
    // the main page and four active pages give 5000.
    line(psFile, 4, "window.setTimeout(PrintAll, %d);", iPages * 1000);
    line(psFile, 3, "}");
    line(psFile, 3, "function PrintAll() {");
    line(psFile, 4, "for (var i = 0; i < printWindows.length; i++) {");
    // window.open gives null when the browser blocks the window, hence the test.
    line(psFile, 5, "if (printWindows[i]) { printWindows[i].print(); printWindows[i].close(); }");
    line(psFile, 4, "}");
    line(psFile, 3, "}");
    // Called by the script the sidebar writes. A second call finds no element and does nothing, so
    // it does not matter if the image error is noticed twice.
    line(psFile, 3, "function ErrorHandleImg() {");
    line(psFile, 4, "var e = document.getElementById(\"PrintReportID\");");
    line(psFile, 4, "if (e && e.parentNode) { e.parentNode.removeChild(e); }");
    line(psFile, 3, "}");
    line(psFile, 2, "//]]>");
    line(psFile, 2, "</script>");
    line(psFile, 1, "</head>");
    line(psFile, 1, "<body>");
    line(psFile, 1, "<div id=\"wrapper\">");
    line(psFile, 2, "<div id=\"header\">");
    const Escaped sMainLink(pcMainLink);
    // Both variants go into each page; the media rules of the style sheet show one of them.
    writeTagline(psFile, "screen_tagline", sStyle.text, sMainLink.text, sTitle.text);
    writeTagline(psFile, "print_tagline", sStyle.text, sMainLink.text, sTitle.text);
    return finish(psFile, pcPath);
}

int TovixAlgCoreHtmloutWriteSidebar(tTovixAlgCoreHtmlout* ps, int iPageNumber)
{
    if (ps == nullptr)
        return -1;
    const char* pcPrefix = kNoLink;
    if (!pageUsable(ps, iPageNumber, &pcPrefix,
                    "Sidebar: The choosen sidebar level is not activated for the output."))
        return -1;
    char pcPath[TOVIX_TEXT_SIZE];
    // Appends, so the header must have been written before; without it the file would begin in the
    // middle of the page.
    FILE* psFile = openPage(ps, iPageNumber, "a", pcPath);
    if (psFile == nullptr)
        return -1;
    const bool bMain = iPageNumber == TOVIX_HTMLOUT_MAIN_PAGE;
    // -1 matches no section, so the main page lists the sections without sub-pages.
    const int iCurrentSection = bMain ? -1 : iPageNumber / 10;
    const int iCurrentSub = bMain ? -1 : iPageNumber % 10;

    line(psFile, 2, "<div id=\"main\">");
    line(psFile, 3, "<div id=\"sidebar2\">");
    line(psFile, 4, "<div class=\"inner\">");
    line(psFile, 5, "<h3>Contents</h3>");
    line(psFile, 5, "<ul id=\"nav\">");
    line(psFile, 6, "<li style=\"text-align: left\"><a href=\"%s%s.html\">%sMain%s</a></li>", pcPrefix,
         ps->pcMainFileName, bMain ? "<strong>" : "", bMain ? "</strong>" : "");
    for (int s = 0; s < ps->iSections; s++)
    {
        // A section whose own page is inactive is left out together with its sub-pages, even if
        // some of those are active.
        if (ps->ppbOutputActive[s][0] != 1)
            continue;
        // On page 23 the entry of section 2 stays plain, its sub-pages are listed below it and the
        // third one is bold; on page 20 the section entry itself is bold.
        const bool bCurrent = s == iCurrentSection && iCurrentSub == 0;
        const Escaped sText(ps->pppcSidebarEntries[s][0]);
        line(psFile, 6, "<li style=\"text-align: left\"><a href=\"%s%s.html\">%s%s%s</a></li>", pcPrefix,
             ps->pppcFileNames[s][0], bCurrent ? "<strong>" : "", sText.text, bCurrent ? "</strong>" : "");
        if (s != iCurrentSection)
            continue;
        // The sub-pages of the current section, aligned right below it.
        for (int p = 1; p < ps->iPagesPerSection; p++)
        {
            if (ps->ppbOutputActive[s][p] != 1)
                continue;
            const bool bSubCurrent = p == iCurrentSub;
            const Escaped sSub(ps->pppcSidebarEntries[s][p]);
            line(psFile, 6, "<li style=\"text-align: right\"><a href=\"%s%s.html\">%s%s%s</a></li>", pcPrefix,
                 ps->pppcFileNames[s][p], bSubCurrent ? "<strong>" : "", sSub.text, bSubCurrent ? "</strong>" : "");
        }
    }
    line(psFile, 5, "</ul>");
    line(psFile, 4, "</div>");
    const Escaped sIcon(ps->pcPrintIcon);
    // The icon path is relative to the output folder, not to the styles folder. With bPrintAll set
    // the button prints the pages listed in the header's script, otherwise just the page shown.
    line(psFile, 4, "<img id=\"PrintReportID\" src=\"%s%s\" width=\"130\" alt=\"Print\" onclick=\"%s\" />", pcPrefix,
         sIcon.text, ps->bPrintAll ? "PrintReport();" : "window.print();");
    // The print button removes itself when its image cannot be loaded.
    line(psFile, 4, "<script type=\"text/javascript\">");
    line(psFile, 4, "//<![CDATA[");
    line(psFile, 5, "(function () { var e = document.getElementById(\"PrintReportID\"); if (!e) { return; }");
    // The image may already have failed before this handler is set, and no error event would
    // follow; a completed image of width 0 is that case.
    line(psFile, 5, "  e.onerror = ErrorHandleImg; if (e.complete && e.naturalWidth === 0) { ErrorHandleImg(); } })();");
    line(psFile, 4, "//]]>");
    line(psFile, 4, "</script>");
    line(psFile, 3, "</div>");
    line(psFile, 3, "<div id=\"content\">");
    line(psFile, 4, "<div class=\"inner\">");
    // The list stays open: content appended after this belongs inside it as list items, and the
    // footer closes it.
    line(psFile, 5, "<ul class=\"features\">");
    return finish(psFile, pcPath);
}

int TovixAlgCoreHtmloutWriteFooter(tTovixAlgCoreHtmlout* ps, int iPageNumber)
{
    if (ps == nullptr)
        return -1;
    const char* pcPrefix = kNoLink;
    if (!pageUsable(ps, iPageNumber, &pcPrefix,
                    "Footer: The choosen sidebar level is not activated for the output."))
        return -1;
    char pcPath[TOVIX_TEXT_SIZE];
    FILE* psFile = openPage(ps, iPageNumber, "a", pcPath);
    if (psFile == nullptr)
        return -1;
    const time_t iNow = std::time(nullptr);
    struct tm sTime;
    // Cleared first, so that the stamp is made of defined values even if the conversion fills in
    // nothing.
    std::memset(&sTime, 0, sizeof(sTime));
    TovixAlgCoreLocalTime(&sTime, &iNow);
    char pcStamp[TOVIX_TEXT_SIZE];
    // tm_mon counts from 0 and tm_year from 1900, hence the additions. Hours are padded with a
    // blank and minutes with a zero: hour 9, minute 5 gives " 9:05".
    std::snprintf(pcStamp, sizeof(pcStamp), " Evaluation performed at: %2d.%2d.%d, %2d:%.2d h. ", sTime.tm_mday,
                  sTime.tm_mon + 1, sTime.tm_year + 1900, sTime.tm_hour, sTime.tm_min);

    // Closes, from the inside out, what the sidebar left open: the feature list, the inner div,
    // the content div and the main div. A tag added there needs its end here.
    line(psFile, 5, "</ul>");
    line(psFile, 4, "</div>");
    line(psFile, 3, "</div>");
    line(psFile, 2, "</div>");
    line(psFile, 2, "<div id=\"screen_footer\">");
    line(psFile, 3, "<p>%s</p>", pcStamp);
    line(psFile, 2, "</div>");
    line(psFile, 2, "<div id=\"print_footer\">");
    line(psFile, 3, "<p>%s</p>", pcStamp);
    line(psFile, 2, "</div>");
    // The header div stays open from the header on; it ends here so that
    // the page is well-formed.
    line(psFile, 2, "</div>");
    line(psFile, 1, "</div>");
    line(psFile, 1, "</body>");
    line(psFile, 0, "</html>");
    return finish(psFile, pcPath);
}

int TovixAlgCoreHtmloutFree(tTovixAlgCoreHtmlout* ps)
{
    // Null is accepted and counts as success.
    if (ps == nullptr)
        return 0;
    // Read before the structure is released at the end, as the last call still needs it.
    tTovixAlgCoreMemManagement* psMem = ps->psMemManagement;
    // The sizes must be those given at the allocation, so the two counts may not change during the
    // life of the object. Null tables are skipped, which lets a half-finished Init use this
    // function.
    if (ps->pppcFileNames != nullptr)
        TovixAlgCoreMemmanFree3D(&ps->pppcFileNames, ps->iSections, ps->iPagesPerSection, TOVIX_TEXT_SIZE, 1, psMem);
    if (ps->ppbOutputActive != nullptr)
        TovixAlgCoreMemmanFree2D(&ps->ppbOutputActive, ps->iSections, ps->iPagesPerSection, 1, psMem);
    if (ps->pppcSidebarEntries != nullptr)
        TovixAlgCoreMemmanFree3D(&ps->pppcSidebarEntries, ps->iSections, ps->iPagesPerSection, TOVIX_TEXT_SIZE, 1,
                                 psMem);
    return TovixAlgCoreModuleDeinit(&ps, static_cast<int>(sizeof(tTovixAlgCoreHtmlout)), psMem, nullptr);
}
