#pragma once
// A read-out of one parameter's real value, in which the user can type a new value.

#include <cstdint>

#include "CommonPluginCode/ParameterDescriptor.h"
#include "CommonPluginCode/ParameterText.h"
#include "sdk/gui/CTextEdit.h"

/// A value read-out. `setValue` takes the real value and shows it with the editor's text
/// rules; after the user typed, `bounceValue` parses the text into a normalised value,
/// which becomes the control's value (text that is not a number reads as 0 and is
/// clamped). [main thread]
class CValueDisplay : public CTextEdit {
public:
    CValueDisplay(const CRect& size, CControlListener* listener, int32_t tag);
    ~CValueDisplay() override;

    /// The parameter's real range, display type and curve.
    void configure(const corvel::ParameterDescriptor& descriptor,
                   const corvel::ValueTextSettings& settings = corvel::ValueTextSettings());
    /// Shows a real value.
    void setValue(float realValue) override;
    void bounceValue() override;
    float getRealValue() const { return realValue; }

private:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    int32_t displayType = corvel::kDisplayNumber;
    int16_t curve = corvel::kCurveLinear;
    corvel::ValueTextSettings settings;
    float realValue = 0.0f;
};
