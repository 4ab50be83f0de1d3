// One label-and-value tile of the account card.
export function SettingsInfoRow({ label, value }: { label: string; value: string }) {
  return (
    <div
      data-slot="settings-info-row"
      className="theme-soft-surface-alt max-w-full min-w-60 rounded-[1.35rem] border border-theme-100/80 px-4 py-3"
    >
      <div className="text-[0.7rem] font-medium tracking-[0.18em] text-muted-foreground uppercase">{label}</div>
      <div className="mt-1 truncate text-sm font-medium text-foreground" title={value}>
        {value}
      </div>
    </div>
  );
}
