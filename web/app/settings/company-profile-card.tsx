// The company logo and address that this workspace prints on its documents, edited
// here and stored in the workspace profile through the account update.
import { useLayoutEffect, useRef, useState, type ChangeEvent } from "react";
import { Pencil, Save, Trash2 } from "lucide-react";
import { elevatedCardClass } from "../ui/card-surface.ts";
import { Button } from "../ui/button.tsx";
import { cn } from "../ui/cn.ts";
import { Label } from "../ui/label.tsx";
import { normalizeWorkspaceProfile, type WorkspaceProfile } from "../services/workspace-profile.ts";
import { saveCompanyProfile } from "./company-profile.ts";

type SaveState =
  | { status: "idle" }
  | { status: "running" }
  | { status: "failed"; message: string }
  | { status: "succeeded" };

const blockTitle = "text-[0.95rem] font-semibold tracking-[-0.03em]";
const cornerButton =
  "shadow-surface-sm flex size-9 items-center justify-center rounded-full border border-border bg-white/95 transition-colors hover:bg-theme-50";

// A temporary address for a chosen file, given back to the browser once it is no
// longer shown. Set before paint, so the preview never flashes empty.
function useObjectUrl(file: Blob | null): string {
  const [url, setUrl] = useState("");
  useLayoutEffect(() => {
    if (!file) {
      setUrl("");
      return;
    }
    const created = URL.createObjectURL(file);
    setUrl(created);
    return () => URL.revokeObjectURL(created);
  }, [file]);
  return url;
}

export function CompanyProfileCard({
  registration,
  displayName,
  onRegistrationUpdated,
}: {
  registration: WorkspaceProfile;
  displayName: string;
  onRegistrationUpdated: (profile: unknown) => void;
}) {
  const storedAddress = registration.companyAddress;
  const storedLogo = registration.companyLogoUrl;
  const [address, setAddress] = useState(storedAddress);
  const [file, setFile] = useState<File | null>(null);
  const [removeLogo, setRemoveLogo] = useState(false);
  const [save, setSave] = useState<SaveState>({ status: "idle" });
  const fileInput = useRef<HTMLInputElement>(null);
  const objectUrl = useObjectUrl(removeLogo ? null : file);

  const previewSource = removeLogo ? "" : file ? objectUrl : storedLogo;
  const changed = address !== storedAddress || file !== null || removeLogo;
  const saving = save.status === "running";

  // The field is emptied with the chosen file, so choosing the same file again counts.
  const clearFileInput = () => {
    if (fileInput.current) fileInput.current.value = "";
  };
  const chooseFile = (event: ChangeEvent<HTMLInputElement>) => {
    const chosen = event.target.files?.[0] ?? null;
    setFile(chosen);
    if (chosen) setRemoveLogo(false);
  };
  const removeChosenLogo = () => {
    setFile(null);
    setRemoveLogo(true);
    clearFileInput();
  };
  const reset = () => {
    setAddress(storedAddress);
    setFile(null);
    setRemoveLogo(false);
    clearFileInput();
  };

  // The button is in its loading state while a save runs, so saves never overlap.
  const submit = async () => {
    setSave({ status: "running" });
    try {
      const updated = await saveCompanyProfile({ address, file, removeLogo });
      onRegistrationUpdated(updated);
      setAddress(normalizeWorkspaceProfile(updated).companyAddress);
      setFile(null);
      setRemoveLogo(false);
      clearFileInput();
      setSave({ status: "succeeded" });
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : "";
      setSave({ status: "failed", message: message || "Failed to update company profile." });
    }
  };

  return (
    <section
      data-slot="company-profile-card"
      className={cn(elevatedCardClass, "grid gap-4 p-5 md:grid-cols-[160px_minmax(0,1fr)] md:items-start md:p-6")}
    >
      <div className="flex flex-col gap-3">
        <h3 className={blockTitle}>Company logo</h3>
        <div
          data-slot="company-logo-preview"
          className="theme-soft-surface relative flex h-36 w-full items-center justify-center rounded-[1.5rem] border border-theme-100 p-3"
        >
          {previewSource ? (
            <img
              src={previewSource}
              alt={`${displayName} logo`}
              className="max-h-[72%] max-w-[72%] rounded-[1.125rem] object-contain"
            />
          ) : (
            <span className="text-sm text-muted-foreground">No company logo</span>
          )}
          <div className="absolute top-2 right-2 flex gap-2">
            <input
              ref={fileInput}
              id="company-logo"
              type="file"
              accept="image/png,image/jpeg,image/webp"
              className="peer sr-only"
              onChange={chooseFile}
            />
            <label
              htmlFor="company-logo"
              className={cn(
                cornerButton,
                "cursor-pointer peer-focus-visible:ring-3 peer-focus-visible:ring-ring/50",
              )}
            >
              <Pencil aria-hidden className="size-4" />
              <span className="sr-only">Choose company logo</span>
            </label>
            <button
              type="button"
              aria-label="Remove company logo"
              disabled={!storedLogo && !file}
              onClick={removeChosenLogo}
              className={cn(
                cornerButton,
                "outline-none focus-visible:ring-3 focus-visible:ring-ring/50 disabled:cursor-not-allowed disabled:opacity-50",
              )}
            >
              <Trash2 aria-hidden className="size-4" />
            </button>
          </div>
        </div>
      </div>
      <div className="flex min-w-0 flex-col gap-3">
        <Label htmlFor="company-address" className={blockTitle}>
          Company address
        </Label>
        <textarea
          id="company-address"
          rows={3}
          value={address}
          onChange={(event) => setAddress(event.target.value)}
          placeholder="Add the company address shown to this account."
          className="h-36 w-full resize-none rounded-[1.125rem] border border-input bg-transparent px-4 py-3 text-sm transition-[color,box-shadow] outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-3 focus-visible:ring-ring/30"
        />
        {save.status === "failed" ? (
          <p role="alert" className="theme-danger-surface rounded-[1.6rem] p-4 text-sm text-destructive">
            {save.message}
          </p>
        ) : null}
        {save.status === "succeeded" ? (
          <p role="status" className="rounded-[1.6rem] border border-theme-200/70 bg-theme-50/70 p-4 text-sm">
            Company logo and address updated.
          </p>
        ) : null}
        <div className="flex flex-wrap justify-end gap-3 pt-2">
          <Button type="button" variant="outline" disabled={!changed || saving} onClick={reset}>
            Reset
          </Button>
          <Button type="button" isLoading={saving} disabled={!changed} onClick={() => void submit()}>
            {saving ? null : <Save aria-hidden />}
            Save company profile
          </Button>
        </div>
      </div>
    </section>
  );
}
