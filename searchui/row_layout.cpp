/*
 * Scales the row's fixed 96-dpi lengths with ScaleTo and its point sizes with PointsToPixels. At
 * 144 dpi a row is 60 pixels high and the name font is 24 pixels.
 */
#include "searchui/row_layout.h"

#include "shell/dpi.h"

RowLayout RowLayoutFor(int dpi) {
    RowLayout r{};
    r.height = ScaleTo(40, dpi);
    r.textLeft = ScaleTo(38, dpi);
    r.nameTop = ScaleTo(2, dpi);
    r.detailTop = ScaleTo(20, dpi);
    r.iconLeft = ScaleTo(2, dpi);
    r.iconTop = ScaleTo(3, dpi);
    r.iconSide = ScaleTo(30, dpi);
    r.notFoundLeft = ScaleTo(42, dpi);
    r.notFoundTop = ScaleTo(13, dpi);
    r.notFoundIconTop = ScaleTo(2, dpi);
    r.singlePixels = PointsToPixels(14, dpi);
    r.namePixels = PointsToPixels(12, dpi);
    r.detailPixels = PointsToPixels(10, dpi);
    r.notFoundPixels = PointsToPixels(10, dpi);
    return r;
}
