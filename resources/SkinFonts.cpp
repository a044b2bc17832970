#include "resources/SkinFonts.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <stdexcept>
#include <string>

namespace skin {

namespace {

struct FaceRequest {
    int width;        ///< FC_WIDTH_*
    int weight;       ///< FC_WEIGHT_*
    const char* file; ///< the DejaVu file that must answer
};

// Indexed by FontStyle.
constexpr FaceRequest kRequests[] = {
    {FC_WIDTH_NORMAL, FC_WEIGHT_REGULAR, "DejaVuSans.ttf"},
    {FC_WIDTH_NORMAL, FC_WEIGHT_BOLD, "DejaVuSans-Bold.ttf"},
    {FC_WIDTH_CONDENSED, FC_WEIGHT_REGULAR, "DejaVuSansCondensed.ttf"},
    {FC_WIDTH_CONDENSED, FC_WEIGHT_BOLD, "DejaVuSansCondensed-Bold.ttf"},
};

std::string findFontFile(const FaceRequest& request)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("DejaVu Sans"));
    FcPatternAddInteger(pattern, FC_WIDTH, request.width);
    FcPatternAddInteger(pattern, FC_WEIGHT, request.weight);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string path;
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        path = reinterpret_cast<const char*>(file);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    const std::string wanted = std::string("/") + request.file;
    if (path.size() < wanted.size() || path.compare(path.size() - wanted.size(), wanted.size(), wanted) != 0) {
        throw std::runtime_error(std::string("font ") + request.file + " not found (fonts-dejavu-core), got '" + path +
                                 "'");
    }
    return path;
}

} // namespace

SkinFonts::SkinFonts()
{
    FT_Library ft = nullptr;
    if (FT_Init_FreeType(&ft) != 0) {
        throw std::runtime_error("FreeType did not start");
    }
    for (size_t i = 0; i < cairoFaces.size(); ++i) {
        const std::string path = findFontFile(kRequests[i]);
        FT_Face face = nullptr;
        if (FT_New_Face(ft, path.c_str(), 0, &face) != 0) {
            throw std::runtime_error("cannot open font " + path);
        }
        cairoFaces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
        // cairo may keep the face in its font cache after we let it go; the face is closed
        // when cairo drops its last use of it.
        static cairo_user_data_key_t faceKey;
        cairo_font_face_set_user_data(cairoFaces[i], &faceKey, face,
                                      [](void* data) { FT_Done_Face(static_cast<FT_Face>(data)); });
    }
    options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
}

SkinFonts::~SkinFonts()
{
    if (options != nullptr) {
        cairo_font_options_destroy(options);
    }
    for (cairo_font_face_t* face : cairoFaces) {
        if (face != nullptr) {
            cairo_font_face_destroy(face);
        }
    }
    // The FreeType library is left open on purpose: faces that cairo still caches are
    // closed through it when cairo lets them go, which may be after this object is gone.
}

void SkinFonts::select(cairo_t* cr, FontStyle style, double pixelSize) const
{
    cairo_set_font_face(cr, cairoFaces[static_cast<size_t>(style)]);
    cairo_set_font_size(cr, pixelSize);
    cairo_set_font_options(cr, options);
}

} // namespace skin
