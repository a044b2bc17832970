#pragma once
// A text field that the user can edit in place.

#include <cstddef>
#include <cstdint>
#include <string>

#include "sdk/gui/CControl.h"

/// A one-line text display with a font, colours and alignment. A click opens it for
/// editing with the keyboard focus: typed text replaces the shown text, Enter (or a
/// click elsewhere, or focus loss) ends the edit and calls the listener, Escape
/// cancels. Keys arrive from the window or from the host. The text is kept to at most
/// kMaxTextLength bytes, cut at a character boundary. [main thread]
class CTextEdit : public CControl {
public:
    static constexpr size_t kMaxTextLength = 255;

    CTextEdit(const CRect& size, CControlListener* listener, int32_t tag, const char* text = "",
              CBitmap* background = nullptr, int32_t style = 0);
    ~CTextEdit() override;

    virtual void setText(const char* text);
    const char* getText() const { return text.c_str(); }

    void setFont(int32_t fontId) { font = fontId; }
    void setFontColor(const CColor& colour) { fontColour = colour; }
    void setBackColor(const CColor& colour) { backColour = colour; }
    void setFrameColor(const CColor& colour) { frameColour = colour; }
    void setHoriAlign(CHoriTxtAlign align) { horiAlign = align; }
    void setStyle(int32_t newStyle) { style = newStyle; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    int32_t onKeyDown(const CKeyCode& key) override;
    void looseFocus() override;

    /// Opens the in-place editor (as a click does).
    void takeFocus();
    bool isEditingText() const { return editingText; }
    /// The text being typed while editing.
    const char* getEditText() const { return editText.c_str(); }

protected:
    void endTextEdit(bool commit);

    std::string text;
    std::string editText;
    int32_t font = kNormalFontSmaller;
    CColor fontColour = kWhiteCColor;
    CColor backColour = kBlackCColor;
    CColor frameColour = kBlackCColor;
    CHoriTxtAlign horiAlign = kCenterText;
    int32_t style = 0;
    bool editingText = false;
    bool replaceOnType = false;   ///< the next key typed replaces the whole text
};

/// `text` cut to at most `maxBytes` bytes without splitting a UTF-8 character. [any thread]
std::string cutAtCharacterBoundary(const std::string& text, size_t maxBytes);
