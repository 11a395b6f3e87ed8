#!/usr/bin/env bash
# Draws the skin: the background tile, the fifteen button strips (four images
# side by side; pure green is transparent) and the icons. Everything below is
# the editable source: colours, sizes, labels. Needs ImageMagick 6 and the
# Noto CJK fonts. Usage: tools/make-skin.sh [output-folder]  (default: skin/)
set -eu
out=${1:-$(cd "$(dirname "$0")/.." && pwd)/skin}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

CJK=$(fc-match -f '%{file}' 'Noto Sans CJK SC:style=Bold' 2>/dev/null || true)
[ -n "$CJK" ] || CJK=$(fc-match -f '%{file}' 'Noto Serif CJK SC:style=Bold')
LATIN=$(fc-match -f '%{file}' 'DejaVu Sans:style=Bold')
GREEN='#00FF00'

# Category buttons: a rounded label; hover is lighter; the checked overlay is
# a blue frame with a bar under the label.
CAT_W=46 CAT_H=22
NORMAL_FILL='#EAF3FB' NORMAL_EDGE='#9CC3E6' NORMAL_TEXT='#2B5D8A'
HOVER_FILL='#D2E7FA' HOVER_EDGE='#5FA0DA' HOVER_TEXT='#174A78'
CHECK_EDGE='#1E7FD0'

# Shapes are drawn without anti-aliasing so no edge pixel mixes with the
# transparent green; texts are anti-aliased over opaque fills only.
label_image() {  # fill edge text-colour label file
  convert -size ${CAT_W}x${CAT_H} xc:$GREEN +antialias -fill "$1" -stroke "$2" -strokewidth 1 \
    -draw "roundrectangle 0,0 $((CAT_W-1)),$((CAT_H-1)) 5,5" \
    -antialias -stroke none -fill "$3" -font "$CJK" -pointsize 12 -gravity center -annotate +0+0 "$4" \
    -type TrueColor "$5"
}

check_overlay() {
  convert -size ${CAT_W}x${CAT_H} xc:$GREEN +antialias -fill none -stroke "$CHECK_EDGE" -strokewidth 1 \
    -draw "roundrectangle 0,0 $((CAT_W-1)),$((CAT_H-1)) 5,5" -stroke none -fill "$CHECK_EDGE" \
    -draw "rectangle 12,$((CAT_H-4)) $((CAT_W-13)),$((CAT_H-3))" -type TrueColor "$1"
}

strip() {  # output image0 image1 image2 image3
  convert "$2" "$3" "$4" "$5" +append -type TrueColor BMP3:"$1"
}

blank() { convert -size "$1" xc:$GREEN -type TrueColor "$2"; }

category() {  # file label
  label_image "$NORMAL_FILL" "$NORMAL_EDGE" "$NORMAL_TEXT" "$2" "$tmp/n.png"
  label_image "$HOVER_FILL" "$HOVER_EDGE" "$HOVER_TEXT" "$2" "$tmp/h.png"
  check_overlay "$tmp/c.png"
  blank ${CAT_W}x${CAT_H} "$tmp/0.png"
  strip "$out/$1" "$tmp/0.png" "$tmp/c.png" "$tmp/h.png" "$tmp/n.png"
}

category CaptionBtnSoftware.bmp '软件'
category CaptionBtnDocument.bmp '文档'
category CaptionBtnMoive.bmp '视频'
category CaptionBtnPicture.bmp '图片'
category CaptionBtnMusic.bmp '音乐'
category CaptionBtnOther.bmp '其他'

# Caption buttons: a small disc with a glyph.
CAP=17
glyph_image() {  # disc-fill glyph-colour draw-commands file
  convert -size ${CAP}x${CAP} xc:$GREEN +antialias -fill "$1" -stroke none \
    -draw "circle 8,8 8,0" -antialias -stroke "$2" -strokewidth 2 -fill none -draw "$3" -type TrueColor "$4"
}

caption() {  # file draw-commands
  glyph_image '#E3EEF8' '#3F6A93' "$2" "$tmp/n.png"
  glyph_image '#BFDCF5' '#0F4C85' "$2" "$tmp/h.png"
  convert -size ${CAP}x${CAP} xc:$GREEN +antialias -fill '#9CC3E6' -draw "circle 8,8 8,1" \
    -antialias -stroke '#0F4C85' -strokewidth 2 -fill none -draw "$2" -type TrueColor "$tmp/c.png"
  blank ${CAP}x${CAP} "$tmp/0.png"
  strip "$out/$1" "$tmp/0.png" "$tmp/c.png" "$tmp/h.png" "$tmp/n.png"
}

caption CaptionCloseBtn.bmp 'line 5,5 11,11 line 11,5 5,11'
caption CaptionMinBtn.bmp 'line 5,10 11,10'
caption CaptionBtnSetting.bmp 'circle 8,8 8,5 line 8,2 8,3 line 8,13 8,14 line 2,8 3,8 line 13,8 14,8'
caption CaptionFeedbackBtn.bmp 'roundrectangle 4,4 12,10 2,2 line 6,10 5,13'

# Toolbar strips: loaded with the others, shown by no control.
toolbar() {  # file draw-commands
  caption "$1" "$2"
}
toolbar ToolbarBtnTomain.bmp 'rectangle 5,5 11,11'
toolbar ToolbarBtnTotop.bmp 'line 8,4 8,12 line 5,7 8,4 line 11,7 8,4'
toolbar ToolbarBtnTobottom.bmp 'line 8,4 8,12 line 5,9 8,12 line 11,9 8,12'
toolbar ToolbarBtnTonext.bmp 'line 6,5 10,8 line 10,8 6,11'
toolbar ToolbarBtnTopre.bmp 'line 10,5 6,8 line 6,8 10,11'

# Background tile of the box: a soft vertical gradient, repeated sideways.
convert -size 16x256 gradient:'#F8FBFF'-'#D9E8F7' -type TrueColor BMP3:"$out/quendo.bmp"

# Icons, drawn at 64 pixels and reduced.
# The first image is the natural size the program draws the engine icons at.
icon() {  # file draw-args...
  local file=$1; shift
  convert -size 64x64 xc:none "$@" "$tmp/icon.png"
  convert "$tmp/icon.png" -define icon:auto-resize=32,16,48 "$out/$file"
}

# The search square: a magnifier.
icon search.ico -fill none -stroke '#2F7FC8' -strokewidth 7 -draw 'circle 26,26 26,8' \
  -stroke '#2F7FC8' -strokewidth 10 -draw 'line 40,40 56,56'
# The two engines: neutral marks of our own, a lettered disc each.
icon baidu.ico -fill '#3A6FD8' -draw 'circle 32,32 32,2' -fill white -font "$CJK" -pointsize 34 \
  -gravity center -annotate +0+0 '百'
icon google.ico -fill '#3C9A5F' -draw 'circle 32,32 32,2' -fill white -font "$LATIN" -pointsize 38 \
  -gravity center -annotate +0+0 'W'
# The program: a blue tile with a white magnifier.
icon quendo.ico -fill '#2F7FC8' -draw 'roundrectangle 2,2 61,61 12,12' -fill none -stroke white \
  -strokewidth 6 -draw 'circle 27,27 27,12' -strokewidth 8 -draw 'line 38,38 52,52'

echo "skin written to $out"
