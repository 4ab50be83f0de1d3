import { useEffect, useRef, useState } from "react";
import { isDesktopShell } from "../services/bridge.ts";
import { deferredPart, useDeferredPart } from "../frame/deferred-part.ts";
import { checkForUpdate, restartApp, type UpdateEvent, type UpdateOffer } from "./updater.ts";

// The shell's failures arrive as bare text; only an error object's own message is shown.
function installFailureText(error: unknown): string {
  return error instanceof Error && error.message ? error.message : "Update installation failed.";
}

export function updateDescription(offer: Pick<UpdateOffer, "version" | "body">): string {
  const notes = offer.body ?? "";
  return `Version ${offer.version} is ready to install.${notes ? ` ${notes}` : ""}`;
}

const offerDialogPart = deferredPart(() => import("./update-offer-dialog.tsx").then((module) => module.UpdateOfferDialog));

// Offers a newer version once per start of the front end, and installs it on request.
export function UpdateDialog() {
  const [offer, setOffer] = useState<UpdateOffer | null>(null);
  const [dismissed, setDismissed] = useState(false);
  const [checking, setChecking] = useState(true);
  const [installing, setInstalling] = useState(false);
  const [progress, setProgress] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);
  const bytes = useRef({ expected: 0, received: 0 });
  const OfferDialog = useDeferredPart(offerDialogPart, offer !== null);

  useEffect(() => {
    if (!isDesktopShell()) {
      setChecking(false);
      return;
    }
    let active = true;
    checkForUpdate().then(
      (found) => {
        if (!active) return;
        setOffer(found);
        setDismissed(false);
        setChecking(false);
      },
      () => {
        if (active) setChecking(false);
      },
    );
    return () => {
      active = false;
    };
  }, []);

  const onEvent = (event: UpdateEvent) => {
    if (event.event === "Started") {
      bytes.current.expected = event.data?.contentLength ?? 0;
      setProgress(0);
    } else if (event.event === "Progress") {
      bytes.current.received += event.data.chunkLength;
      const { expected, received } = bytes.current;
      if (expected > 0) setProgress(Math.min(received / expected, 1));
    } else if (event.event === "Finished") {
      setProgress(1);
    }
  };

  const install = async () => {
    if (!offer) return;
    setInstalling(true);
    setError(null);
    setProgress(0);
    bytes.current = { expected: 0, received: 0 };
    try {
      await offer.downloadAndInstall(onEvent);
      await restartApp();
    } catch (failure) {
      setError(installFailureText(failure));
      setInstalling(false);
    }
  };

  if (!offer || checking || dismissed || !OfferDialog) return null;
  return (
    <OfferDialog
      description={updateDescription(offer)}
      error={error}
      progress={progress}
      installing={installing}
      onLater={() => setDismissed(true)}
      onInstall={() => void install()}
    />
  );
}
