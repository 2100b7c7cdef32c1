// The guarded hide and show of the mouse pointer that frame every screen change.
#ifndef KESTA_CORE_MOUSE_POINTER_H
#define KESTA_CORE_MOUSE_POINTER_H

// Hide or show the pointer, only when MouseAvailable.
void guarded_hide();
void guarded_show();

#endif
