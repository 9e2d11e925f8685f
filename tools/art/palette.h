#pragma once
// The game's colours, as the level pictures use them: a warm ink for lines,
// notebook paper, and soft, cheerful fills.

namespace ink::art::palette {

inline constexpr const char* kInk = "#2E2A26";      // outlines, eyes
inline constexpr const char* kPaper = "#FFFCF4";
inline constexpr const char* kDesk = "#E9DFCC";     // behind the sheet
inline constexpr const char* kShadow = "#5A462833"; // soft drop shadows
inline constexpr const char* kWhite = "#FFFFFF";
inline constexpr const char* kGloss = "#FFFFFFB0";  // highlights
inline constexpr const char* kCoral = "#E85D75";
inline constexpr const char* kTomato = "#F26B4F";
inline constexpr const char* kOrange = "#F5A142";
inline constexpr const char* kSunflower = "#FFCF5C";
inline constexpr const char* kButter = "#FFE08A";    // glow
inline constexpr const char* kCream = "#FFF3C4";     // the brightest glow
inline constexpr const char* kLeaf = "#7CC36F";
inline constexpr const char* kTeal = "#3FB8AF";
inline constexpr const char* kSky = "#5DADE2";
inline constexpr const char* kBlue = "#4F7CD9";
inline constexpr const char* kDeepBlue = "#3A5FC0";  // shading of the blue
inline constexpr const char* kViolet = "#9B7BD4";
inline constexpr const char* kPink = "#F49AC1";      // cheeks
inline constexpr const char* kSteel = "#9AA3AD";
inline constexpr const char* kSkin = "#FFD9B8";
inline constexpr const char* kSkinShade = "#F2B994";

}  // namespace ink::art::palette
