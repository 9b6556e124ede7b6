// The controllers of the pages: one per generated page.
~CONTROLLERS~
