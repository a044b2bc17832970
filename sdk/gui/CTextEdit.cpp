#include "sdk/gui/CTextEdit.h"

#include "sdk/gui/CBitmap.h"
#include "sdk/gui/CFrame.h"

namespace {

constexpr CColor kEditCursor{255, 255, 255, 255};
constexpr CColor kEditSelection{70, 90, 150, 255};

// Appends the code point as UTF-8, lead byte first, then six bits in each continuation byte: 0xE9
// becomes C3 A9.
void appendCodePoint(std::string& text, int32_t codePoint)
{
    if (codePoint < 0x80) {
        text.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        text.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// Drops bytes from the end up to and including a lead byte; continuation bytes have 10 as their
// top bits. Empty text stays empty.
void removeLastCharacter(std::string& text)
{
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((byte & 0xC0) != 0x80) {
            break;  // the first byte of the character is gone: done
        }
    }
}

}  // namespace

std::string cutAtCharacterBoundary(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes) {
        return text;
    }
    // text[end] is the first byte to be dropped; if it is a continuation byte, the cut falls
    // inside a character. With a limit of 255 and a two-byte character at 254 and 255, end steps
    // back to 254.
    size_t end = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

CTextEdit::CTextEdit(const CRect& viewSize, CControlListener* editListener, int32_t editTag, const char* initialText,
                     CBitmap* backgroundImage, int32_t editStyle)
    : CControl(viewSize, editListener, editTag, backgroundImage), style(editStyle)
{
    setText(initialText);
}

CTextEdit::~CTextEdit() = default;

void CTextEdit::setText(const char* newText)
{
    // Null counts as empty text. An edit in progress keeps its own editText, and committing it
    // overwrites what is set here.
    std::string next = cutAtCharacterBoundary(newText != nullptr ? newText : "", kMaxTextLength);
    if (next != text) {
        text = std::move(next);
        setDirty();
    }
}

void CTextEdit::draw(CDrawContext* context)
{
    if (background != nullptr) {
        background->draw(context, size);
    } else {
        context->setFillColor(backColour);
        context->fillRect(size);
    }
    context->setFont(font);
    context->setFontColor(fontColour);
    if (editingText) {
        // While typing: the text so far, left-aligned, and a cursor after it.
        CRect textArea = size;
        textArea.left += 2;
        const int32_t width = context->getStringWidth(editText.c_str());
        // Long text slides left so that its end and the cursor stay visible. In a view 100 wide,
        // textArea is 98 and 95 remain for text; a width of 120 shifts by 25 and puts the cursor
        // at 98.
        const int32_t shift = width > textArea.width() - 3 ? width - (textArea.width() - 3) : 0;
        textArea.left -= shift;
        // Keeps the shifted text from spilling out over the left edge; popClip below must match
        // it.
        context->getCanvas().pushClip(size);
        if (replaceOnType) {
            context->getCanvas().fillRect(CRect(textArea.left - 1, size.top + 1, textArea.left + width + 1, size.bottom - 1),
                                          kEditSelection);
        }
        context->drawString(editText.c_str(), textArea, false, kLeftText);
        const int32_t cursorX = textArea.left + width + 1;
        context->getCanvas().fillRect(CRect(cursorX, size.top + 2, cursorX + 1, size.bottom - 2), kEditCursor);
        context->getCanvas().popClip();
        context->setFrameColor(fontColour);
        context->drawRect(size);
    } else {
        context->drawString(text.c_str(), size, false, horiAlign);
    }
    setDirty(false);
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& /*where*/, const int32_t& buttons)
{
    if (!mouseEnabled || (buttons & kLButton) == 0) {
        return CMouseEventResult::kNotHandled;
    }
    // A click during an edit is taken but changes nothing, since takeFocus would discard what was
    // typed.
    if (!editingText) {
        takeFocus();
    }
    return CMouseEventResult::kHandled;
}

void CTextEdit::takeFocus()
{
    // The shown text starts selected: the first key typed replaces it, and ending the
    // edit without typing keeps it.
    editingText = true;
    editText = text;
    replaceOnType = true;
    setDirty();
    if (frame != nullptr) {
        frame->setFocusView(this);
    }
}

int32_t CTextEdit::onKeyDown(const CKeyCode& key)
{
    if (!editingText) {
        return -1;
    }
    switch (key.virt) {
    case VKEY_RETURN:
    case VKEY_ENTER:
        endTextEdit(true);
        return 1;
    case VKEY_ESCAPE:
        endTextEdit(false);
        return 1;
    case VKEY_BACK:
    case VKEY_DELETE:
        if (replaceOnType) {
            editText.clear();
            replaceOnType = false;
        }
        removeLastCharacter(editText);
        setDirty();
        return 1;
    case 0:
        break;
    default:
        return 1;  // other editing keys are taken and ignored
    }
    if (key.character >= 0x20 && key.character != 0x7F) {
        if (replaceOnType) {
            editText.clear();
            replaceOnType = false;
        }
        std::string next = editText;
        appendCodePoint(next, key.character);
        if (next.size() <= kMaxTextLength) {
            editText = std::move(next);
            setDirty();
        }
    }
    return 1;
}

void CTextEdit::looseFocus()
{
    if (editingText) {
        endTextEdit(true);
    }
}

void CTextEdit::endTextEdit(bool commit)
{
    if (!editingText) {
        return;
    }
    // Cleared before the focus is released: should the frame call looseFocus in turn, it finds no
    // edit open, and Escape cannot end up committing.
    editingText = false;
    setDirty();
    if (frame != nullptr && frame->getFocusView() == this) {
        frame->setFocusView(nullptr);
    }
    if (commit) {
        // Stored before the call, so the listener reads the new text from getText. It is called
        // even if the text did not change.
        text = editText;
        notifyListener();
    }
}
