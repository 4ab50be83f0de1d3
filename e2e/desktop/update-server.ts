// A loopback HTTPS update service for the real-window update test: a certificate
// authority and server certificate made with openssl, and minisign signatures made with
// Node's Ed25519 and BLAKE2b-512.
import { execFileSync } from "node:child_process";
import { createHash, generateKeyPairSync, randomBytes, sign, type KeyObject } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";
import { createServer, type Server } from "node:https";
import type { AddressInfo } from "node:net";
import { join } from "node:path";

export interface UpdateSigner {
  publicKeySetting: string; // base64 of the minisign public key file
  signatureSetting(file: Buffer): string; // base64 of the signature file (prehashed)
}

export function makeUpdateSigner(): UpdateSigner {
  const { publicKey, privateKey } = generateKeyPairSync("ed25519");
  const keyId = randomBytes(8);
  const raw = Buffer.from(publicKey.export({ format: "jwk" }).x as string, "base64url");
  const keyLine = Buffer.concat([Buffer.from("Ed"), keyId, raw]).toString("base64");
  const signRaw = (key: KeyObject, data: Buffer) => sign(null, data, key);
  return {
    publicKeySetting: Buffer.from(`untrusted comment: minisign public key\n${keyLine}\n`).toString("base64"),
    signatureSetting(file) {
      const digest = createHash("blake2b512").update(file).digest();
      const signature = signRaw(privateKey, digest);
      const trusted = "timestamp:1765000000\tfile:tolvane";
      const global = signRaw(privateKey, Buffer.concat([signature, Buffer.from(trusted)]));
      const line = Buffer.concat([Buffer.from("ED"), keyId, signature]).toString("base64");
      const text = `untrusted comment: signature from minisign secret key\n${line}\ntrusted comment: ${trusted}\n${global.toString("base64")}\n`;
      return Buffer.from(text).toString("base64");
    },
  };
}

// Makes a test authority and a certificate for 127.0.0.1 in `folder`; answers the paths.
export function makeCertificates(folder: string): { caFile: string; keyFile: string; certFile: string } {
  const file = (name: string) => join(folder, name);
  const run = (...args: string[]) => execFileSync("openssl", args, { stdio: "ignore" });
  run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1",
    "-subj", "/CN=TOLVANE test authority", "-keyout", file("ca.key"), "-out", file("ca.pem"));
  run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=127.0.0.1",
    "-keyout", file("server.key"), "-out", file("server.csr"));
  writeFileSync(file("server.ext"), "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
  run("x509", "-req", "-in", file("server.csr"), "-CA", file("ca.pem"), "-CAkey", file("ca.key"),
    "-CAcreateserial", "-days", "1", "-extfile", file("server.ext"), "-out", file("server.pem"));
  return { caFile: file("ca.pem"), keyFile: file("server.key"), certFile: file("server.pem") };
}

export interface UpdateService {
  endpoint: string;
  requests: string[];
  close(): Promise<void>;
}

// Publishes `version` of `payload` for linux-x86_64.
export async function startUpdateService(
  certificates: { keyFile: string; certFile: string },
  version: string,
  payload: Buffer,
  signature: string,
): Promise<UpdateService> {
  const requests: string[] = [];
  let base = "";
  const server: Server = createServer(
    { key: readFileSync(certificates.keyFile), cert: readFileSync(certificates.certFile) },
    (request, response) => {
      requests.push(request.url ?? "");
      if (request.url?.startsWith("/api/updates/latest?platform=linux-x86_64")) {
        response.writeHead(200, { "content-type": "application/json" });
        response.end(JSON.stringify({
          version,
          notes: "Signed test release.",
          pub_date: "2026-12-17T00:00:00Z",
          platforms: { "linux-x86_64": { url: `${base}/download/tolvane`, signature } },
        }));
      } else if (request.url === "/download/tolvane") {
        response.writeHead(200, { "content-type": "application/octet-stream", "content-length": payload.length });
        response.end(payload);
      } else {
        response.writeHead(404).end();
      }
    },
  );
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  base = `https://127.0.0.1:${(server.address() as AddressInfo).port}`;
  return {
    endpoint: `${base}/api/updates/latest?platform={{target}}-{{arch}}`,
    requests,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
