// A stand-in for the remote administration service, on loopback only: the catalog bootstrap,
// catalog images, the office's safety-password setting and the record contract of a cloud
// workspace, with failures that a test can inject per route.
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import { pbkdf2Sync, randomUUID } from "node:crypto";
import { makeJpeg, makePng } from "./image-bytes.ts";

type Json = Record<string, unknown>;

export interface CatalogImage {
  contentType: string;
  bytes: Buffer;
}

export interface RecordedRequest {
  method: string;
  path: string;
  query: Record<string, string>;
  deviceId: string | null;
}

// Matches requests by method (any when absent) and path; then answers with the given
// status and body, waits first, or drops the connection without an answer.
export interface FailureRule {
  method?: string;
  path: string;
  query?: Record<string, string>;
  status?: number;
  body?: unknown;
  delayMs?: number;
  drop?: boolean;
  times?: number;
}

export interface SafetyPasswordSetting {
  safetyPasswordRequired: unknown;
  safetyPasswordVerifier: unknown;
}

export interface RemoteServiceDouble {
  url: string;
  requests: RecordedRequest[];
  catalog: { banks: Json[]; templates: Json[] };
  images: Map<string, CatalogImage>;
  safetyPassword: SafetyPasswordSetting;
  revokedDevices: Set<string>;
  inject(rule: FailureRule): void;
  clearFailures(): void;
  requestsTo(path: string): RecordedRequest[];
  close(): Promise<void>;
}

export function makeVerifier(password: string, salt = "office-salt", iterations = 1000): string {
  const hash = pbkdf2Sync(password, salt, iterations, 32, "sha256").toString("base64");
  return `pbkdf2_sha256$${iterations}$${salt}$${hash}`;
}

// What an office's catalog templates carry: the picture's size, the printed cheque's size
// and the boxes placed on it (fractions of the picture).
const placedTemplate = {
  decimalPlaces: 2,
  imageWidth: 560,
  imageHeight: 256,
  chequeWidthMm: 178,
  chequeHeightMm: 81,
  fontSize: 18,
  fields: [
    { key: "date", label: "Date", x: 0.72, y: 0.1, width: 0.24, height: 0.1, visible: true, dateFormat: "dd/mm/yyyy" },
    { key: "payee", label: "Payee Line 1", x: 0.12, y: 0.3, width: 0.6, height: 0.1, visible: true },
    { key: "amount_words_line_1", label: "Amount in words line 1", x: 0.12, y: 0.43, width: 0.6, height: 0.1, visible: true },
    { key: "amount_words_line_2", label: "Amount in words line 2", x: 0.05, y: 0.53, width: 0.67, height: 0.1, visible: true },
    { key: "amount_numbers", label: "Amount (numbers)", x: 0.75, y: 0.43, width: 0.21, height: 0.1, visible: true },
    { key: "crossing", label: "Crossing", x: 0.03, y: 0.04, width: 0.25, height: 0.1, visible: true },
  ],
};

// A small catalog: two banks with PNG logos, two templates sharing one JPEG cheque image,
// each with a PNG original; one bank logo key is shared to prove keys are copied once.
export function sampleCatalog(remoteUrl: string): { banks: Json[]; templates: Json[]; images: Map<string, CatalogImage> } {
  const images = new Map<string, CatalogImage>([
    ["marrowbeckfern/banks/harbour.png", { contentType: "image/png", bytes: makePng(48, 48, [12, 74, 140], [90, 170, 230]) }],
    ["marrowbeckfern/banks/meadow.png", { contentType: "image/png", bytes: makePng(48, 48, [20, 120, 60], [160, 220, 120]) }],
    ["marrowbeckfern/cheque-templates/standard.jpg", { contentType: "image/jpeg", bytes: makeJpeg(560, 256, 235) }],
    ["marrowbeckfern/cheques/harbour-original.png", { contentType: "image/png", bytes: makePng(64, 32, [240, 240, 230]) }],
    ["marrowbeckfern/cheques/meadow-original.png", { contentType: "image/png", bytes: makePng(64, 32, [230, 240, 230]) }],
  ]);
  const remote = (key: string) => `${remoteUrl}catalog/${key}`;
  const banks = [
    { id: "bank-harbour", name: "Harbour Bank", logoKey: "marrowbeckfern/banks/harbour.png", logoUrl: remote("marrowbeckfern/banks/harbour.png") },
    { id: "bank-meadow", name: "Meadow Bank", logoKey: "marrowbeckfern/banks/meadow.png", logoUrl: remote("marrowbeckfern/banks/meadow.png") },
  ];
  const templates = [
    {
      id: "template-harbour",
      bankId: "bank-harbour",
      name: "Harbour standard",
      currency: "AED",
      imageKey: "marrowbeckfern/cheque-templates/standard.jpg",
      imageUrl: remote("marrowbeckfern/cheque-templates/standard.jpg"),
      originalImageKey: "marrowbeckfern/cheques/harbour-original.png",
      originalImageUrl: remote("marrowbeckfern/cheques/harbour-original.png"),
      ...placedTemplate,
    },
    {
      id: "template-meadow",
      bankId: "bank-meadow",
      name: "Meadow standard",
      currency: "AED",
      imageKey: "marrowbeckfern/cheque-templates/standard.jpg",
      imageUrl: remote("marrowbeckfern/cheque-templates/standard.jpg"),
      originalImageKey: "marrowbeckfern/cheques/meadow-original.png",
      originalImageUrl: remote("marrowbeckfern/cheques/meadow-original.png"),
      ...placedTemplate,
    },
  ];
  return { banks, templates, images };
}

// The record collections of the contract: path, list member, record member, id member of
// update and delete bodies.
const collections: Record<string, { list: string; one: string; idField: string }> = {
  "/api/app/banks": { list: "banks", one: "bank", idField: "bankId" },
  "/api/app/cheque-templates": { list: "templates", one: "template", idField: "templateId" },
  "/api/app/payees": { list: "payees", one: "payee", idField: "payeeId" },
  "/api/app/chequebooks": { list: "chequebooks", one: "chequebook", idField: "chequebookId" },
  "/api/app/general-cheques": { list: "cheques", one: "cheque", idField: "generalChequeId" },
  "/api/app/cheque-jobs": { list: "jobs", one: "job", idField: "jobId" },
  "/api/app/payment-vouchers": { list: "jobs", one: "job", idField: "jobId" },
};

const pagedLists = new Set(["/api/app/general-cheques", "/api/app/cheque-jobs"]);

async function readBody(request: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  for await (const chunk of request) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks);
}

function parseJson(bytes: Buffer): unknown {
  try {
    return JSON.parse(bytes.toString("utf8"));
  } catch {
    return undefined;
  }
}

// Enough of multipart/form-data to find the file part's content type.
function fileContentType(body: Buffer, contentTypeHeader: string): string | null {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentTypeHeader);
  if (!boundary) return null;
  const text = body.toString("latin1");
  for (const part of text.split(`--${boundary[1] ?? boundary[2]}`)) {
    if (!/name="file"/.test(part)) continue;
    const type = /content-type:\s*([^\r\n]+)/i.exec(part);
    return type ? type[1].trim() : null;
  }
  return null;
}

const uploadTypes: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/webp": "webp",
  "image/gif": "gif",
  "image/bmp": "bmp",
};

export async function startRemoteServiceDouble(): Promise<RemoteServiceDouble> {
  const requests: RecordedRequest[] = [];
  let failures: FailureRule[] = [];
  const store = new Map<string, Json[]>();
  const registrations = new Map<string, Json>();
  const uploads = new Map<string, CatalogImage>();
  const overrides = new Map<string, Json>();

  const double: RemoteServiceDouble = {
    url: "",
    requests,
    catalog: { banks: [], templates: [] },
    images: new Map(),
    safetyPassword: { safetyPasswordRequired: false, safetyPasswordVerifier: null },
    revokedDevices: new Set(),
    inject: (rule) => failures.push({ ...rule }),
    clearFailures: () => {
      failures = [];
    },
    requestsTo: (path) => requests.filter((entry) => entry.path === path),
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };

  const send = (response: ServerResponse, status: number, body: unknown) => {
    response.writeHead(status, { "Content-Type": "application/json" });
    response.end(JSON.stringify(body));
  };

  const matchingFailure = (method: string, path: string, query: Record<string, string>) => {
    const rule = failures.find(
      (candidate) =>
        candidate.path === path &&
        (!candidate.method || candidate.method === method) &&
        Object.entries(candidate.query ?? {}).every(([name, value]) => query[name] === value),
    );
    if (rule && rule.times !== undefined) {
      rule.times -= 1;
      if (rule.times <= 0) failures = failures.filter((candidate) => candidate !== rule);
    }
    return rule;
  };

  const registrationFor = (deviceId: string): Json => {
    let registration = registrations.get(deviceId);
    if (!registration) {
      registration = {
        deploymentMode: "cloud",
        appType: "REAL_ESTATE",
        accountId: "account-1",
        accountName: "Cloud Office",
        companyName: "Cloud Office LLC",
        companyAddress: "",
        companyLogoUrl: "",
        deviceId,
        registeredAt: new Date().toISOString(),
      };
      registrations.set(deviceId, registration);
    }
    return registration;
  };

  const handleCollection = (
    method: string,
    path: string,
    query: Record<string, string>,
    body: unknown,
    response: ServerResponse,
  ) => {
    const shape = collections[path];
    const records = store.get(path) ?? [];
    store.set(path, records);
    const input = (body && typeof body === "object" ? body : {}) as Json;
    if (method === "GET") {
      let list = records;
      if (path === "/api/app/cheque-templates") list = records.filter((record) => record.bankId === query.bankId);
      const answer: Json = { [shape.list]: list };
      if (pagedLists.has(path)) {
        answer.pagination = { page: 1, pageSize: list.length, total: list.length, totalPages: 1, hasPreviousPage: false, hasNextPage: false };
        answer.filters = query;
      }
      return send(response, 200, answer);
    }
    if (method === "DELETE") {
      const id = input[shape.idField];
      store.set(path, records.filter((record) => record.id !== id));
      return send(response, 200, { ok: true });
    }
    const { safetyPassword: _ignored, ...fields } = input;
    const id = (fields[shape.idField] as string) || (fields.id as string) || randomUUID();
    delete fields[shape.idField];
    if (path === "/api/app/payees") {
      const duplicate = records.some((record) => record.id !== id && record.name === fields.name);
      if (duplicate) return send(response, 200, { payee: null });
    }
    const now = new Date().toISOString();
    const existing = records.find((record) => record.id === id);
    const saved = { ...fields, id, createdAt: existing?.createdAt ?? now, updatedAt: now };
    store.set(path, [saved, ...records.filter((record) => record.id !== id)]);
    return send(response, 200, { [shape.one]: saved });
  };

  const server = createServer(async (request, response) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    const method = request.method ?? "GET";
    const query = Object.fromEntries(url.searchParams);
    response.setHeader("Access-Control-Allow-Origin", request.headers.origin ?? "*");
    response.setHeader("Access-Control-Allow-Headers", "Content-Type, X-Device-Id");
    response.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
    if (method === "OPTIONS") {
      response.writeHead(204);
      return response.end();
    }
    const deviceHeader = request.headers["x-device-id"];
    const deviceId = typeof deviceHeader === "string" ? deviceHeader : null;
    requests.push({ method, path: url.pathname, query, deviceId });
    const body = await readBody(request);

    const failure = matchingFailure(method, url.pathname, query);
    if (failure?.delayMs) await new Promise((resolve) => setTimeout(resolve, failure.delayMs));
    if (failure?.drop) return request.socket.destroy();
    if (failure?.status) {
      response.writeHead(failure.status, { "Content-Type": "application/json" });
      return response.end(typeof failure.body === "string" ? failure.body : JSON.stringify(failure.body ?? {}));
    }

    const path = url.pathname;
    if (path === "/api/app/private-bootstrap" && method === "GET") return send(response, 200, double.catalog);
    if (path === "/api/app/private-asset" && method === "GET") {
      const image = double.images.get(query.key ?? "");
      if (!image) return send(response, 404, { error: "Catalog image not found." });
      response.writeHead(200, { "Content-Type": image.contentType, "Content-Length": image.bytes.length });
      return response.end(image.bytes);
    }
    if (path.startsWith("/catalog/") && method === "GET") {
      const image = double.images.get(decodeURIComponent(path.slice("/catalog/".length)));
      if (!image) return send(response, 404, { error: "Catalog image not found." });
      response.writeHead(200, { "Content-Type": image.contentType });
      return response.end(image.bytes);
    }

    if (!deviceId) return send(response, 401, { code: "registration_invalid", error: "This device is not registered." });
    if (double.revokedDevices.has(deviceId)) {
      return send(response, 403, { code: "registration_invalid", error: "This device has been removed from the workspace." });
    }
    if (path === "/api/app/validate-private-host" && method === "GET") return send(response, 200, double.safetyPassword);
    if (path === "/api/app/validate" && method === "GET") {
      return send(response, 200, { registration: registrationFor(deviceId), valid: true });
    }
    if (path === "/api/app/account" && method === "PUT") {
      const registration = registrationFor(deviceId);
      const changes = (parseJson(body) ?? {}) as Json;
      if (typeof changes.companyAddress === "string") registration.companyAddress = changes.companyAddress;
      if (changes.removeCompanyLogo === true) registration.companyLogoUrl = "";
      else if (typeof changes.companyLogoUrl === "string") registration.companyLogoUrl = changes.companyLogoUrl;
      return send(response, 200, { registration });
    }
    if (path === "/api/app/uploads/image" && method === "POST") {
      const type = fileContentType(body, request.headers["content-type"] ?? "");
      const extension = type ? uploadTypes[type.split(";")[0].trim().toLowerCase()] : undefined;
      if (!extension) return send(response, 415, { error: "Only PNG, JPEG, WebP, GIF, and BMP images can be uploaded." });
      const key = `${randomUUID()}.${extension}`;
      uploads.set(key, { contentType: type!, bytes: body });
      return send(response, 200, { upload: { key, url: `${double.url}uploads/${key}` } });
    }
    if (path === "/api/app/uploads/delete" && method === "POST") return send(response, 200, { ok: true });
    if (path === "/api/app/template-overrides") {
      const input = (parseJson(body) ?? {}) as Json;
      if (method === "GET") return send(response, 200, { override: overrides.get(query.templateId ?? "") ?? null });
      if (method === "PUT") {
        overrides.set(String(input.templateId), input);
        return send(response, 200, { override: input });
      }
      if (method === "DELETE") {
        overrides.delete(String(input.templateId));
        return send(response, 200, { ok: true });
      }
    }
    if (collections[path] && ["GET", "POST", "PUT", "DELETE"].includes(method)) {
      return handleCollection(method, path, query, parseJson(body), response);
    }
    send(response, 404, { error: "Not found." });
  });

  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", () => resolve()));
  double.url = `http://127.0.0.1:${(server.address() as AddressInfo).port}/`;
  const catalog = sampleCatalog(double.url);
  double.catalog = { banks: catalog.banks, templates: catalog.templates };
  double.images = catalog.images;
  return double;
}
