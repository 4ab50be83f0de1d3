// The shell's self-update and process-control commands, as the update dialog uses them.
import { invoke, openChannel } from "../services/bridge.ts";

export type UpdateEvent =
  | { event: "Started"; data?: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface UpdateOffer {
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
  rawJson: unknown;
  // Resolves once the new version is installed; events arrive in order before that.
  downloadAndInstall(onEvent: (event: UpdateEvent) => void): Promise<void>;
}

interface OfferAnswer {
  rid: number;
  version: string;
  currentVersion: string;
  date?: string | null;
  body?: string | null;
  rawJson?: unknown;
}

function isOfferAnswer(value: unknown): value is OfferAnswer {
  const offer = value as Partial<OfferAnswer> | null;
  return typeof offer === "object" && offer !== null && typeof offer.rid === "number" && typeof offer.version === "string";
}

// Nothing when no newer version is published.
export async function checkForUpdate(): Promise<UpdateOffer | null> {
  const answer = await invoke<unknown>("plugin:updater|check");
  if (!isOfferAnswer(answer)) return null;
  return {
    version: answer.version,
    currentVersion: answer.currentVersion,
    date: answer.date ?? null,
    body: answer.body ?? null,
    rawJson: answer.rawJson ?? null,
    async downloadAndInstall(onEvent) {
      const channel = openChannel((message) => onEvent(message as UpdateEvent));
      try {
        await invoke("plugin:updater|download_and_install", { rid: answer.rid, onEvent: channel.id });
      } finally {
        channel.close();
      }
    },
  };
}

export async function restartApp(): Promise<void> {
  await invoke("plugin:process|restart");
}
