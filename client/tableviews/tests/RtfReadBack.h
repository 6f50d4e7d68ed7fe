/*
 * Turns RTF text into paragraphs of formatted runs in a single pass, so a test can look at what
 * was written without comparing raw RTF. Read keeps a stack of character states: an opening brace
 * copies the top one, control words change it and the closing brace brings the outer one back.
 * Text takes the state on top and joins the last paragraph, while text inside the font and colour
 * tables is dropped. Callers then ask the Document for plain Lines or for the format of one run
 * through RunStarting.
 */
#pragma once
// A small RTF reader of the tests: control words and text, enough to read
// back what the report writes (paragraphs, runs with \b, \cfN, \fsN, \fN,
// "\uN?" characters, the colour table) and nothing more.

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <QString>

#include "platform/types/Color.h"

namespace RtfTest {

struct Run {
    std::string text;
    bool bold = false;
    COLORREF colour = 0;
    int halfPoints = 0;
    int font = 0;
};

struct Document {
    // Starts with one empty paragraph, so text can be appended before the first \par.
    std::vector<std::vector<Run>> paragraphs{1};
    std::vector<COLORREF> colours;

    // Joins the runs of each paragraph. A \par after the last line opens an empty paragraph, so
    // one empty string at the end is dropped; empty lines in between stay.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const auto& paragraph : paragraphs) {
            std::string line;
            for (const Run& run : paragraph)
                line += run.text;
            lines.push_back(line);
        }
        if (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines;
    }
    // Matches only at the start of a run and returns the first hit, or null. The pointer reaches
    // into this document and holds only while the document lives unchanged.
    const Run* RunStarting(const std::string& start) const
    {
        for (const auto& paragraph : paragraphs)
            for (const Run& run : paragraph)
                if (run.text.rfind(start, 0) == 0)
                    return &run;
        return nullptr;
    }
};

inline void AppendUtf8(std::string& out, unsigned cp)
{
    const char32_t unit = cp;
    out += QString::fromUcs4(&unit, 1).toStdString();
}

inline Document Read(const std::string& rtf)
{
    struct State {
        bool bold = false;
        int cf = 0;
        int fs = 0;
        int f = 0;
        int destination = 0;  // 1 font table, 2 colour table
    };
    Document doc;
    std::vector<State> stack{State()};
    unsigned high = 0;  // a pending high surrogate
    int red = 0, green = 0, blue = 0;
    const auto text = [&](const std::string& piece) {
        const State& s = stack.back();
        if (s.destination != 0 || piece.empty())
            return;
        Run run;
        run.text = piece;
        run.bold = s.bold;
        // colours[0] is the automatic colour until the end.
        run.colour = s.cf > 0 && s.cf < static_cast<int>(doc.colours.size()) ? doc.colours[s.cf] : 0;
        run.halfPoints = s.fs;
        run.font = s.f;
        auto& paragraph = doc.paragraphs.back();
        // Text arrives in pieces of about one character; without this join "abc" would be three
        // runs and RunStarting could not match the whole word.
        if (!paragraph.empty() && paragraph.back().bold == run.bold && paragraph.back().colour == run.colour &&
            paragraph.back().halfPoints == run.halfPoints)
            paragraph.back().text += piece;
        else
            paragraph.push_back(run);
    };
    for (std::size_t i = 0; i < rtf.size();) {
        const char c = rtf[i];
        if (c == '{') {
            stack.push_back(stack.back());
            ++i;
        } else if (c == '}') {
            // The base state stays even after a surplus closing brace, because stack.back() needs
            // one.
            if (stack.size() > 1)
                stack.pop_back();
            ++i;
        } else if (c == '\\') {
            ++i;
            if (i >= rtf.size())
                break;
            if (!std::isalpha(static_cast<unsigned char>(rtf[i]))) {
                text(std::string(1, rtf[i]));
                ++i;
                continue;
            }
            std::string word;
            while (i < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[i])))
                word += rtf[i++];
            std::string number;
            if (i < rtf.size() && (rtf[i] == '-' || std::isdigit(static_cast<unsigned char>(rtf[i]))))
                number += rtf[i++];
            while (i < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[i])))
                number += rtf[i++];
            // One space only ends the control word; a second one is text.
            if (i < rtf.size() && rtf[i] == ' ')
                ++i;
            const bool has = !number.empty();
            // \b alone counts as 1 and turns bold on, \b0 turns it off.
            const int n = has ? std::atoi(number.c_str()) : 1;
            State& s = stack.back();
            if (word == "fonttbl")
                s.destination = 1;
            else if (word == "colortbl")
                s.destination = 2;
            else if (word == "red")
                red = n;
            else if (word == "green")
                green = n;
            else if (word == "blue")
                blue = n;
            else if (word == "b")
                s.bold = n != 0;
            else if (word == "cf")
                s.cf = n;
            else if (word == "fs")
                s.fs = n;
            else if (word == "f")
                s.f = n;
            else if (word == "par")
                doc.paragraphs.emplace_back();
            else if (word == "tab")
                text("\t");
            else if (word == "u") {
                // The number is a signed 16-bit unit: -10179 becomes 0xD83D and -8704 becomes
                // 0xDE00, a surrogate pair that is joined below into U+1F600.
                unsigned unit = static_cast<unsigned>(n < 0 ? n + 0x10000 : n);
                if (i < rtf.size() && rtf[i] == '?')
                    ++i;
                std::string piece;
                if (unit >= 0xD800 && unit < 0xDC00) {
                    high = unit;
                } else if (unit >= 0xDC00 && unit < 0xE000 && high) {
                    AppendUtf8(piece, 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
                    high = 0;
                } else {
                    AppendUtf8(piece, unit);
                }
                text(piece);
            }
        } else if (c == '\n' || c == '\r') {
            ++i;
        } else {
            if (stack.back().destination == 2 && c == ';') {
                // A leading semicolon without components stores black as entry 0, so \cf1 finds
                // colours[1] while reading. After the erase at the end the same colour is
                // colours[0].
                doc.colours.push_back(RGB(red, green, blue));
                red = green = blue = 0;
                ++i;
                continue;
            }
            text(std::string(1, c));
            ++i;
        }
    }
    // The first entry of a colour table is the automatic colour.
    if (!doc.colours.empty())
        doc.colours.erase(doc.colours.begin());
    return doc;
}

}  // namespace RtfTest
