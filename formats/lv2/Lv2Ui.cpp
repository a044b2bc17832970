// The UI binary: the effect's editor window as an X11 UI embedded in the host's window
// (ui:parent). It needs instance-access: the editor works on the effect object of the DSP
// instance, built from the same sources with the same flags, so both binaries agree on its
// layout (checked through the bridge before anything else is used). The window's edits
// come back from the instance as port values, which go to the host through the write
// function, with ui:touch around each edit where the host offers it.

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <new>
#include <thread>

#include "editor/CEdgeformEditor.h"
#include "effect/CEdgeformEffect.h"
#include "formats/lv2/Lv2Ids.h"
#include "formats/lv2/Lv2PortValues.h"
#include "formats/lv2/Lv2UiBridge.h"
#include "sdk/gui/CFrame.h"

namespace formats::lv2 {
namespace {

const void* feature(const LV2_Feature* const* features, const char* uri)
{
    for (size_t i = 0; features != nullptr && features[i] != nullptr; ++i) {
        if (features[i]->URI != nullptr && std::strcmp(features[i]->URI, uri) == 0)
            return features[i]->data;
    }
    return nullptr;
}

/// One open window. [UI thread]
class Lv2Ui {
public:
    Lv2Ui(LV2UI_Write_Function writeFunction, LV2UI_Controller hostController)
        : write(writeFunction), controller(hostController), uiThread(std::this_thread::get_id())
    {
        edits = {this, &Lv2Ui::portEditedEntry, &Lv2Ui::portGestureEntry};
        for (uint32_t i = 0; i < kControlPortCount; ++i)
            ports[i] = i;
    }
    ~Lv2Ui() { close(); }
    Lv2Ui(const Lv2Ui&) = delete;
    Lv2Ui& operator=(const Lv2Ui&) = delete;

    bool open(const LV2_Feature* const* features, LV2UI_Widget* widget)
    {
        auto* instance = static_cast<Lv2InstanceHead*>(const_cast<void*>(feature(features, LV2_INSTANCE_ACCESS_URI)));
        const void* parent = feature(features, LV2_UI__parent);
        if (instance == nullptr || parent == nullptr || write == nullptr || instance->magic != kInstanceMagic ||
            instance->version != kBridgeVersion || instance->bridge == nullptr)
            return false;
        const Lv2UiBridge* table = instance->bridge;
        if (table->size < sizeof(Lv2UiBridge) || table->effectSize != sizeof(CEdgeformEffect))
            return false;
        touch = static_cast<const LV2UI_Touch*>(feature(features, LV2_UI__touch));
        resize = static_cast<const LV2UI_Resize*>(feature(features, LV2_UI__resize));
        mapPorts(static_cast<const LV2UI_Port_Map*>(feature(features, LV2_UI__portMap)));

        effect = table->effect(instance);
        if (effect == nullptr || !table->attach(instance, &edits))
            return false;
        bridge = table;
        head = instance;
        // The editor registers itself with the effect; the effect drives it from here on.
        editor = new (std::nothrow) CEdgeformEditor(effect);
        if (editor != nullptr) {
            const float scale = hostScale(features);
            // An unusable scale is refused.
            if (scale != 0.0f)
                effect->setEditorScale(scale);
            editor->setResizeHandler([this](int32_t width, int32_t height) {
                return resize != nullptr && resize->ui_resize != nullptr &&
                       resize->ui_resize(resize->handle, width, height) == 0;
            });
        }
        if (editor == nullptr || !effect->openEditorWindow(const_cast<void*>(parent)) ||
            editor->getFrame() == nullptr || editor->getFrame()->getNativeWindow() == nullptr)
            return false;
        opened = true;
        *widget = reinterpret_cast<LV2UI_Widget>(editor->getFrame()->getNativeWindow()->handle());
        int32_t width = 0;
        int32_t height = 0;
        if (resize != nullptr && resize->ui_resize != nullptr && effect->editorWindowSize(width, height))
            resize->ui_resize(resize->handle, width, height);
        return true;
    }

    void idle()
    {
        effect->idleEditorWindow();
    }

    /// The host's value of a port: the control shows it at the next idle; the instance
    /// applies it at its next run.
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
    {
        if (format != 0 || size != sizeof(float) || buffer == nullptr || editor == nullptr)
            return;
        for (uint32_t i = 0; i < kControlPortCount; ++i) {
            float value = 0.0f;
            if (ports[i] == port &&
                normalisedValue(edgeform::kEdgeformParameters[i], *static_cast<const float*>(buffer), value))
                editor->setParameter(static_cast<int32_t>(i), value);
        }
    }

private:
    /// The host's ui:scaleFactor option, or 0 when it gives none.
    static float hostScale(const LV2_Feature* const* features)
    {
        const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
        const auto* options = static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
        if (map == nullptr || map->map == nullptr || options == nullptr)
            return 0.0f;
        const LV2_URID scaleFactor = map->map(map->handle, LV2_UI__scaleFactor);
        const LV2_URID atomFloat = map->map(map->handle, LV2_ATOM__Float);
        for (const LV2_Options_Option* option = options; option->key != 0; ++option) {
            if (option->key == scaleFactor && option->type == atomFloat && option->size == sizeof(float) &&
                option->value != nullptr)
                return *static_cast<const float*>(option->value);
        }
        return 0.0f;
    }

    void mapPorts(const LV2UI_Port_Map* map)
    {
        if (map == nullptr || map->port_index == nullptr)
            return;
        for (uint32_t i = 0; i < kControlPortCount; ++i) {
            const uint32_t index = map->port_index(map->handle, edgeform::kEdgeformParameters[i].symbol);
            if (index != LV2UI_INVALID_PORT_INDEX)
                ports[i] = index;
        }
    }

    void close()
    {
        if (effect != nullptr && opened)
            effect->closeEditorWindow();
        // The editor's code is in this binary: the effect lets go of it before it goes.
        if (bridge != nullptr)
            bridge->detach(head);
        else if (effect != nullptr && editor != nullptr)
            effect->setEditor(nullptr);
        delete editor;
        editor = nullptr;
        bridge = nullptr;
    }

    static void portEditedEntry(void* context, uint32_t port, float value)
    {
        auto* self = static_cast<Lv2Ui*>(context);
        // Reports from another thread (an activation's re-announcement) are not the window's.
        if (port < kControlPortCount && std::this_thread::get_id() == self->uiThread)
            self->write(self->controller, self->ports[port], sizeof(float), 0, &value);
    }

    static void portGestureEntry(void* context, uint32_t port, bool begin)
    {
        auto* self = static_cast<Lv2Ui*>(context);
        if (port < kControlPortCount && std::this_thread::get_id() == self->uiThread && self->touch != nullptr &&
            self->touch->touch != nullptr)
            self->touch->touch(self->touch->handle, self->ports[port], begin);
    }

    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    std::thread::id uiThread;
    Lv2EditReport edits{};
    uint32_t ports[kControlPortCount] = {};
    const LV2UI_Touch* touch = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const Lv2UiBridge* bridge = nullptr;
    Lv2InstanceHead* head = nullptr;
    CEdgeformEffect* effect = nullptr;
    CEdgeformEditor* editor = nullptr;
    bool opened = false;
};

LV2UI_Handle instantiate(const LV2UI_Descriptor* /*descriptor*/, const char* pluginUri, const char* /*bundlePath*/,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features)
{
    if (pluginUri == nullptr || widget == nullptr ||
        (std::strcmp(pluginUri, kStereoPluginUri) != 0 && std::strcmp(pluginUri, kMonoPluginUri) != 0))
        return nullptr;
    auto* ui = new (std::nothrow) Lv2Ui(write, controller);
    if (ui != nullptr && !ui->open(features, widget)) {
        delete ui;
        return nullptr;
    }
    return ui;
}

void cleanup(LV2UI_Handle handle)
{
    delete static_cast<Lv2Ui*>(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (handle != nullptr)
        static_cast<Lv2Ui*>(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle)
{
    if (handle == nullptr)
        return 1;
    static_cast<Lv2Ui*>(handle)->idle();
    return 0;
}

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri)
{
    return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

} // namespace
} // namespace formats::lv2

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    return index == 0 ? &formats::lv2::kDescriptor : nullptr;
}
