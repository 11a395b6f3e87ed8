#pragma once
// Where a result row draws its parts, at a display scale: the row's 96-dpi
// lengths (40 high, texts 38 in, name 2 down, path 20 down, the 30-pixel
// icon) and its font sizes, scaled for the monitor the list is on.

struct RowLayout {
    int height;          // of a row
    int textLeft;        // texts from the row's left edge
    int nameTop;         // the name of a two-line row
    int detailTop;       // its path
    int iconLeft;        // from the icon rectangle's left edge
    int iconTop;
    int iconSide;
    int notFoundLeft;    // the not-found text from the label's left edge
    int notFoundTop;
    int notFoundIconTop;
    float singlePixels;  // the name alone, Arial 14 point
    float namePixels;    // Arial 12 point
    float detailPixels;  // Arial 10 point
    float notFoundPixels;  // 宋体 10 point
};

RowLayout RowLayoutFor(int dpi);
