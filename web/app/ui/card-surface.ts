// The raised card surface that the settings cards share.
export const elevatedCardClass =
  "theme-elevated-card rounded-[2rem] border border-theme-100/80 bg-white/88 backdrop-blur";
