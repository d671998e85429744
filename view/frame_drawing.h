// The drawing stage of a frame: every face of every cubie that a face table
// lists, in one glBegin(GL_QUADS) ... glEnd() batch (324 quads), from the
// corner points as they stand. drawFrame runs it between the turn stage and
// the buffer swap.
#pragma once

void drawPuzzle();
