/*
 * Lays out, draws and answers a box that takes over its window until the user picks a button. The
 * text, the button set and the optional field fix the rectangles in `layout`, and drawing and hit
 * testing both read those rectangles, so they agree. `show` hands the dialog to the frame as modal
 * and focus view. Clicks and keys then end in `answer`, which detaches the dialog, calls the
 * handler and deletes the object. It must therefore be created with `new`, and a pointer to it is
 * dead after `answer` or a failed `show`.
 */
#include "sdk/gui/CModalDialog.h"

#include <algorithm>
#include <vector>

#include "sdk/gui/CFrame.h"
#include "sdk/gui/CTextEdit.h"

namespace {

constexpr CColor kShade{0, 0, 0, 150};
constexpr CColor kBoxFill{38, 39, 43, 255};
constexpr CColor kBoxBorder{110, 112, 120, 255};
constexpr CColor kCaptionFill{214, 134, 46, 255};
constexpr CColor kCaptionText{20, 20, 22, 255};
constexpr CColor kBodyText{226, 222, 214, 255};
constexpr CColor kButtonFill{62, 64, 70, 255};
constexpr CColor kFieldFill{0, 0, 0, 255};
constexpr CColor kFieldText{255, 255, 0, 255};
constexpr int32_t kLineHeight = 14;
constexpr int32_t kButtonWidth = 64;
constexpr int32_t kButtonHeight = 18;
// Counted in bytes of UTF-8, not in characters: 255 ASCII letters fit, but only 127 two-byte ones.
constexpr size_t kMaxFieldBytes = 255;

// Breaks only at '\n' and never wraps a long line. Layout and drawing both call it, so the box
// height matches the lines drawn.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c == '\t') {
            // Four spaces wherever the tab stands; there are no column stops.
            line += "    ";
        } else {
            line.push_back(c);
        }
    }
    // The last piece is added even when empty, so an empty text still counts as one line and "a\n"
    // as two.
    lines.push_back(line);
    return lines;
}

}  // namespace

CModalDialog::CModalDialog(const CRect& windowArea, std::string dialogCaption, std::string dialogText,
                           Buttons buttons, Answer answerHandler)
    : CView(windowArea),
      caption(std::move(dialogCaption)),
      text(std::move(dialogText)),
      buttonSet(buttons),
      onAnswer(std::move(answerHandler))
{
    layout();
}

CModalDialog::~CModalDialog() = default;

// The field adds 24 units to the height, which moves the box and its buttons, hence the second
// layout.
void CModalDialog::setTextField(const std::string& initial)
{
    withField = true;
    field = cutAtCharacterBoundary(initial, kMaxFieldBytes);
    layout();
}

// Centres the box in the window area and places the buttons up from its bottom edge. In an area of
// 410 × 337 at 0, 0, one line without a field gives width 380 and height 22 + 10 + 14 + 10 + 18 +
// 10 = 84, so the box starts at 15, 126 and the buttons at y 182.
void CModalDialog::layout()
{
    const int32_t lines = static_cast<int32_t>(splitLines(text).size());
    const int32_t width = std::min(size.width() - 20, 380);
    const int32_t height = 22 + 10 + lines * kLineHeight + (withField ? 24 : 0) + 10 + kButtonHeight + 10;
    const int32_t left = size.left + (size.width() - width) / 2;
    // At least 4 below the area's top, so a text too tall for the window runs off the bottom and
    // the caption stays in view.
    const int32_t top = size.top + std::max((size.height() - height) / 2, 4);
    box = CRect(left, top, left + width, top + height);
    const int32_t buttonTop = box.bottom - 10 - kButtonHeight;
    if (buttonSet == Buttons::kOkCancel) {
        cancelRect = CRect(box.right - 10 - kButtonWidth, buttonTop, box.right - 10, buttonTop + kButtonHeight);
        okRect = CRect(cancelRect.left - 8 - kButtonWidth, buttonTop, cancelRect.left - 8, buttonTop + kButtonHeight);
    } else {
        // An empty rectangle stands for "no Cancel button": drawing and clicks both test for it.
        cancelRect = CRect();
        okRect = CRect(box.right - 10 - kButtonWidth, buttonTop, box.right - 10, buttonTop + kButtonHeight);
    }
    const int32_t fieldTop = box.top + 22 + 10 + lines * kLineHeight + 2;
    fieldRect = withField ? CRect(box.left + 10, fieldTop, box.right - 10, fieldTop + 16) : CRect();
}

// Takes ownership of `dialog` in every case; after false the pointer must not be used.
bool CModalDialog::show(CFrame* frame, CModalDialog* dialog)
{
    if (frame == nullptr || dialog == nullptr || frame->getModalView() != nullptr) {
        delete dialog;
        return false;
    }
    frame->addView(dialog);
    frame->setModalView(dialog);
    frame->setFocusView(dialog);
    return true;
}

void CModalDialog::draw(CDrawContext* context)
{
    gui::Canvas& canvas = context->getCanvas();
    canvas.fillRect(size, kShade);
    canvas.fillRect(box, kBoxFill);
    canvas.frameRect(box, kBoxBorder);
    const CRect captionRect(box.left + 1, box.top + 1, box.right - 1, box.top + 22);
    canvas.fillRect(captionRect, kCaptionFill);
    const FontDescription& bold = standardFont(kSystemFont);
    const FontDescription& normal = standardFont(kNormalFont);
    CRect captionText = captionRect;
    captionText.left += 8;
    captionText.right -= 8;
    canvas.drawText(caption.c_str(), captionText, bold, kCaptionText, gui::TextAlign::kLeft, nullptr);
    int32_t y = box.top + 22 + 10;
    for (const std::string& line : splitLines(text)) {
        canvas.drawText(line.c_str(), CRect(box.left + 10, y, box.right - 10, y + kLineHeight), normal, kBodyText,
                        gui::TextAlign::kLeft, nullptr);
        y += kLineHeight;
    }
    if (withField) {
        canvas.fillRect(fieldRect, kFieldFill);
        canvas.frameRect(fieldRect, kBoxBorder);
        CRect inside = fieldRect;
        inside.left += 4;
        inside.right -= 4;
        // The end of a long text stays in view, with the cursor after it.
        const double width = canvas.textWidth(field.c_str(), normal);
        // With 352 units inside and a text 400 wide, the shift is 400 - 348 = 52, which puts the
        // cursor at 349, just within the right edge.
        const int32_t shift = width > inside.width() - 4 ? static_cast<int32_t>(width) - (inside.width() - 4) : 0;
        // The shifted text starts left of the field, so the clip keeps it from painting over the
        // box.
        canvas.pushClip(inside);
        CRect textArea = inside;
        textArea.left -= shift;
        textArea.right = inside.right + shift + 400;
        canvas.drawText(field.c_str(), textArea, normal, kFieldText, gui::TextAlign::kLeft, nullptr);
        const int32_t cursor = inside.left - shift + static_cast<int32_t>(width) + 1;
        canvas.fillRect(CRect(cursor, inside.top + 3, cursor + 1, inside.bottom - 3), kFieldText);
        canvas.popClip();
    }
    auto drawButton = [&](const CRect& area, const char* label) {
        if (area.isEmpty()) {
            return;
        }
        canvas.fillRect(area, kButtonFill);
        canvas.frameRect(area, kBoxBorder);
        canvas.drawText(label, area, normal, kBodyText, gui::TextAlign::kCenter, nullptr);
    };
    drawButton(okRect, "OK");
    drawButton(cancelRect, "Cancel");
    setDirty(false);
}

CMouseEventResult CModalDialog::onMouseDown(CPoint& where, const int32_t& buttons)
{
    if ((buttons & kLButton) == 0) {
        return CMouseEventResult::kHandled;
    }
    if (okRect.pointInside(where)) {
        // `answer` deletes this object, so nothing after it here may touch a member.
        answer(true);
    } else if (!cancelRect.isEmpty() && cancelRect.pointInside(where)) {
        answer(false);
    }
    // Clicks elsewhere are taken and do nothing: the dialog waits for its answer.
    return CMouseEventResult::kNotHandled;
}

// Returns 1 for every key, including those it ignores.
int32_t CModalDialog::onKeyDown(const CKeyCode& key)
{
    if (key.virt == VKEY_RETURN || key.virt == VKEY_ENTER) {
        answer(true);
        return 1;
    }
    if (key.virt == VKEY_ESCAPE) {
        // With OK as the sole button Escape counts as OK; otherwise it answers false.
        answer(buttonSet == Buttons::kOk);
        return 1;
    }
    if (!withField) {
        return 1;
    }
    // Both keys delete backwards, since the cursor is always at the end of the text.
    if (key.virt == VKEY_BACK || key.virt == VKEY_DELETE) {
        while (!field.empty()) {
            const auto byte = static_cast<unsigned char>(field.back());
            field.pop_back();
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so removal goes on until its
            // first byte is gone: for C3 A9 both bytes go.
            if ((byte & 0xC0) != 0x80) {
                break;
            }
        }
        setDirty();
        return 1;
    }
    if (key.virt == 0 && key.character >= 0x20 && key.character != 0x7F) {
        // Built in a copy so that a character that would pass the limit is dropped whole, never
        // cut in half.
        std::string next = field;
        const int32_t c = key.character;
        if (c < 0x80) {
            next.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // Two-byte form: 0xE9 becomes C3 (0xC0 | 3) and A9 (0x80 | 0x29).
            next.push_back(static_cast<char>(0xC0 | (c >> 6)));
            next.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            next.push_back(static_cast<char>(0xE0 | (c >> 12)));
            next.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            next.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
        if (next.size() <= kMaxFieldBytes) {
            field = std::move(next);
            setDirty();
        }
    }
    return 1;
}

void CModalDialog::answer(bool ok)
{
    // Stops a second answer, for instance one made from inside the handler while the object still
    // exists.
    if (answered) {
        return;
    }
    answered = true;
    // Out of the window first, so that the answer may show the next dialog.
    Answer handler = std::move(onAnswer);
    const std::string typed = field;
    CFrame* owner = frame;
    if (owner != nullptr) {
        owner->setModalView(nullptr);
        owner->setFocusView(nullptr);
        // `keepAlive` is true because the object is deleted below; otherwise the frame would
        // destroy it here and the delete would be a second one.
        owner->removeView(this, true);
    }
    if (handler) {
        handler(ok, typed);
    }
    // Comes last, after the handler has run from local copies of itself and the typed text.
    delete this;
}
