// Clears what older versions left in local storage. Runs once before the root mounts.

export const storageMigrationVersionKey = "marrowbeckfern.storageMigrationVersion";
const legacyTemplateOverridesKey = "marrowbeckfern.templateOverrides";
const currentStorageVersion = 1;

export function migrateStorage(): void {
  const stored = Number.parseInt(localStorage.getItem(storageMigrationVersionKey) ?? "0", 10);
  const version = Number.isNaN(stored) ? 0 : stored;
  if (version < 1) localStorage.removeItem(legacyTemplateOverridesKey);
  localStorage.setItem(storageMigrationVersionKey, String(currentStorageVersion));
}
