/*
 * Converts text between UTF-8 and the engine's strings, turns names into property ids and passes
 * pending exceptions to ScriptErrorDispatch. GetJSString reports a failed conversion at once,
 * while AppendUtf8, NewString and NameToId only return failure and leave the reporting to their
 * caller. RunScope objects count the nested runs of a thread, and ReportIfOutermost reads that
 * count, so that an error raised inside a run stays pending for the code around it.
 */
#include "script/internal/JsUtil.h"

#include <algorithm>
#include <cstring>

namespace {

// Kept per thread, so a run on one thread does not hold back error reports on another.
thread_local int t_runDepth = 0;

// Picks one to four bytes by range: U+20AC becomes E2 82 AC, its bits split 4, 6 and 6. Surrogates
// are not checked here; Utf16ToUtf8 replaces lone ones before calling.
void AppendCodePoint(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The line of a compile error comes as UTF-16; lone surrogates become
// U+FFFD as the engine's own conversions do.
std::string Utf16ToUtf8(const char16_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The extra step of
            // i skips the low half, which would otherwise be read again as a lone surrogate.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendCodePoint(out, c);
    }
    return out;
}

}  // namespace

namespace ScriptJs {

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    // The bounds test comes first, so a sequence cut off at the end of the text is never read past
    // it.
    const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = byte(i);
        // These defaults stand for a malformed sequence: it yields U+FFFD and uses up one byte,
        // and decoding resumes at the next. A text ending in E2 82 thus gives two replacement
        // characters.
        char32_t c = 0xFFFD;
        size_t length = 1;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF && continuation(i + 1)) {
            // C2 A9 gives (2 << 6) | 0x29 = U+00A9. The leads C0 and C1 are excluded above because
            // they could only encode values below 0x80, which need one byte.
            c = ((lead & 0x1F) << 6) | (byte(i + 1) & 0x3F);
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF && continuation(i + 1) && continuation(i + 2)) {
            c = ((lead & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
            // Overlong forms are refused; surrogate code points pass, so
            // that bytes kept from undecodable input (U+DC80 to U+DCFF)
            // reach string literals unchanged.
            if (c < 0x800)
                c = 0xFFFD;
            else
                length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4 && continuation(i + 1) && continuation(i + 2) &&
                   continuation(i + 3)) {
            c = ((lead & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) |
                ((byte(i + 2) & 0x3F) << 6) | (byte(i + 3) & 0x3F);
            // Refuses overlong forms and values past the Unicode range. F4 90 80 80 would be
            // 0x110000; since length stays 1, each of its four bytes becomes a U+FFFD.
            if (c < 0x10000 || c > 0x10FFFF)
                c = 0xFFFD;
            else
                length = 4;
        }
        if (c >= 0x10000) {
            // For U+1F600 the offset is 0xF600: its upper ten bits, 0x3D, give D83D and its lower
            // ten, 0x200, give DE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
        i += length;
    }
    return out;
}

bool AppendUtf8(JSContext* cx, JSString* str, std::string& out)
{
    JSLinearString* linear = JS_EnsureLinearString(cx, str);
    if (!linear)
        return false;
    // Names and most values are Latin-1 strings, mostly ASCII: copy those
    // without an intermediate buffer.
    if (JS::LinearStringHasLatin1Chars(linear)) {
        // The character pointer leads into the string itself, so no collection may happen while it
        // is in use; the loop only touches out.
        JS::AutoCheckCannotGC nogc;
        const size_t length = JS::GetLinearStringLength(linear);
        const JS::Latin1Char* chars = JS::GetLatin1LinearStringChars(nogc, linear);
        // A lower bound: characters from 0x80 up take two bytes, and out grows by itself for
        // those.
        out.reserve(out.size() + length);
        for (size_t i = 0; i < length; ++i)
            AppendCodePoint(out, chars[i]);
        return true;
    }
    const size_t start = out.size();
    // Sizes the buffer for the whole conversion, writes behind the text already in out, then trims
    // to the bytes really written.
    out.resize(start + JS::GetDeflatedUTF8StringLength(linear));
    const size_t written = JS::DeflateStringToUTF8Buffer(
        linear, mozilla::Span<char>(out.data() + start, out.size() - start));
    out.resize(start + written);
    return true;
}

std::string GetJSString(JSContext* cx, JS::HandleValue value)
{
    std::string text;
    if (value.isString()) {
        if (!AppendUtf8(cx, value.toString(), text)) {
            ReportPendingException(cx);
            return {};
        }
        return text;
    }
    // Converting an object can run its own toString or valueOf, and a symbol cannot be converted
    // at all, so this step may throw. Callers get the empty text both on failure and for an empty
    // string.
    JS::RootedString str(cx, JS::ToString(cx, value));
    if (!str || !AppendUtf8(cx, str, text)) {
        ReportPendingException(cx);
        return {};
    }
    return text;
}

JSString* NewString(JSContext* cx, std::string_view utf8)
{
    return JS_NewStringCopyUTF8N(cx, JS::UTF8Chars(utf8.data(), utf8.size()));
}

bool NameToId(JSContext* cx, const char* name, JS::MutableHandleId id)
{
    const std::string_view text = name ? name : "";
    // Names the client looks up on every edit ("t01", "oncellvaluechanged")
    // are ASCII: atomised directly, they find the atom they already have
    // and leave no string behind for the collector.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        JS::RootedString atom(cx, JS_AtomizeStringN(cx, text.data(), text.size()));
        return atom && JS_StringToId(cx, atom, id);
    }
    JS::RootedString str(cx, NewString(cx, text));
    if (!str)
        return false;
    return JS_StringToId(cx, str, id);
}

void ReportPendingException(JSContext* cx)
{
    if (!JS_IsExceptionPending(cx))
        return;
    // Takes the exception off the context first, so that the builder below starts with none
    // pending.
    JS::ExceptionStack exnStack(cx);
    if (!JS::StealPendingExceptionStack(cx, &exnStack)) {
        JS_ClearPendingException(cx);
        return;
    }
    JS::ErrorReportBuilder builder(cx);
    // WithSideEffects lets the builder call script code to describe a thrown object. That code can
    // throw in turn, hence the clearing both on failure and after success.
    if (!builder.init(cx, exnStack, JS::ErrorReportBuilder::WithSideEffects)) {
        JS_ClearPendingException(cx);
        return;
    }
    JS_ClearPendingException(cx);
    const JSErrorReport* report = builder.report();
    ScriptErrorReport ours;
    // The report belongs to the builder, so its texts are copied into our own record before
    // dispatch.
    if (report) {
        ours.message = report->message() ? report->message().c_str() : "";
        ours.fileName = report->filename ? report->filename : "";
        ours.line = static_cast<int>(report->lineno);
        ours.column = static_cast<int>(report->column);
        if (report->linebuf())
            ours.lineText = Utf16ToUtf8(report->linebuf(), report->linebufLength());
        ours.tokenOffset = static_cast<int>(report->tokenOffset());
        ours.isWarning = report->isWarning();
    } else if (builder.toStringResult()) {
        ours.message = builder.toStringResult().c_str();
    }
    ScriptErrorDispatch::Dispatch(cx, ours);
}

// Reporting clears the exception. Done inside a run, that would keep it from the catch block of
// the calling script, so only the outermost level reports.
void ReportIfOutermost(JSContext* cx)
{
    if (!RunScope::Running())
        ReportPendingException(cx);
}

RunScope::RunScope()
{
    ++t_runDepth;
}

// Leaving a nested scope takes the depth from 2 to 1, and Running stays true until the outer scope
// ends as well.
RunScope::~RunScope()
{
    --t_runDepth;
}

bool RunScope::Running()
{
    return t_runDepth > 0;
}

}  // namespace ScriptJs
