// Image uploads to the API base: the stored file comes back as an absolute URL and the
// asset key under which it can be deleted again.
import { apiFetch, authHeaders } from "./api-client.ts";
import { resolveApiUrl } from "../app/services/runtime-config.ts";

export interface UploadResult {
  upload: { url: string; key: string };
  metadata?: { width: number | null; height: number | null; dpiX: number | null; dpiY: number | null };
}

export async function readUploadResponse<T = unknown>(response: Response): Promise<T> {
  const body: unknown = await response.json();
  if (response.ok) return body as T;
  const error = typeof body === "object" && body !== null ? (body as Record<string, unknown>).error : undefined;
  throw new Error(error === undefined || error === null ? "Upload request failed." : String(error));
}

function imageForm(file: Blob, assetType: string): FormData {
  const form = new FormData();
  form.append("file", file);
  form.append("assetType", assetType);
  return form;
}

async function postImageForm(form: FormData): Promise<UploadResult> {
  const url = resolveApiUrl("/api/app/uploads/image");
  return readUploadResponse(await apiFetch(url, { method: "POST", headers: authHeaders(), body: form }));
}

export async function uploadImage(file: Blob, assetType: string): Promise<UploadResult> {
  return postImageForm(imageForm(file, assetType));
}

/** Only measures the image: nothing is stored. */
export async function uploadImageMetadata(file: Blob, assetType: string): Promise<UploadResult> {
  const form = imageForm(file, assetType);
  form.append("metadataOnly", "true");
  return postImageForm(form);
}

/** Bytes as whole or one-decimal mebibytes: 4,194,304 bytes are "4 MB". */
export function formatMegabytes(bytes: number): string {
  const megabytes = bytes / 1_048_576;
  return `${Number.isInteger(megabytes) ? megabytes : megabytes.toFixed(1)} MB`;
}

export async function deleteUpload(key: string): Promise<unknown> {
  const url = resolveApiUrl("/api/app/uploads/delete");
  const headers = { "Content-Type": "application/json", ...authHeaders() };
  return readUploadResponse(await apiFetch(url, { method: "POST", headers, body: JSON.stringify({ key }) }));
}
