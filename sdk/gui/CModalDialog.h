#pragma once
// A message box or a one-line question drawn inside the window as its modal view.

#include <cstdint>
#include <functional>
#include <string>

#include "sdk/gui/CView.h"

/// A dialog inside the window: a caption, a text of one or more lines, an optional
/// one-line text field, and OK (with Cancel when asked). While it is shown it is the
/// frame's modal view and has the keys: Enter answers OK, Escape Cancel; a click on a
/// button answers it. The answer goes to `onAnswer` once, after which the dialog takes
/// itself out of the window. The host's thread never waits for it. [main thread]
class CModalDialog : public CView {
public:
    enum class Buttons : uint8_t { kOk, kOkCancel };
    /// ok is true for OK; text is what the field holds (empty without a field).
    using Answer = std::function<void(bool ok, const std::string& text)>;

    CModalDialog(const CRect& windowArea, std::string caption, std::string text, Buttons buttons, Answer onAnswer);
    ~CModalDialog() override;

    /// Adds a text field, filled with `initial`.
    void setTextField(const std::string& initial);

    /// Puts the dialog into `frame` as its modal view with the keys; false when another
    /// modal view is shown (the dialog is then destroyed without an answer).
    static bool show(CFrame* frame, CModalDialog* dialog);

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const int32_t& buttons) override;
    int32_t onKeyDown(const CKeyCode& key) override;

    /// Answers as the user would; the dialog is removed afterwards.
    void answer(bool ok);

    const std::string& getCaption() const { return caption; }
    const std::string& getText() const { return text; }
    const std::string& getFieldText() const { return field; }
    bool hasTextField() const { return withField; }
    Buttons getButtons() const { return buttonSet; }
    const CRect& getOkRect() const { return okRect; }
    const CRect& getCancelRect() const { return cancelRect; }

private:
    void layout();

    std::string caption;
    std::string text;
    std::string field;
    bool withField = false;
    Buttons buttonSet;
    Answer onAnswer;
    bool answered = false;
    CRect box;
    CRect okRect;
    CRect cancelRect;
    CRect fieldRect;
};
