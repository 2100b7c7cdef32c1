@ECHO OFF
REM Runs a command for a menu entry and waits for a key, so that its output
REM can be read before the menu paints over it: SHOW DIR /W
%1 %2 %3 %4 %5 %6 %7 %8 %9
ECHO.
PAUSE
