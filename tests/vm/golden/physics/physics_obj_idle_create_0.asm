; Generated from physics.gold: each statement is the comment above its code.

