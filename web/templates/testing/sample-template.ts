// A user template on a drawn cheque picture, for the editor and creator tests.
import { chequePicture } from "../../testing/cheque-picture.ts";
import type { ChequeTemplate } from "../../app/common/records.ts";

export function sampleTemplate(changes: Partial<ChequeTemplate> = {}): ChequeTemplate {
  return {
    id: "t-1",
    name: "Business",
    bankId: "b-1",
    currency: "AED",
    decimalPlaces: 2,
    imageUrl: chequePicture(560, 238, "#eef3ff"),
    imageWidth: 560,
    imageHeight: 238,
    fontSize: 18,
    fields: [],
    source: "user",
    ...changes,
  };
}
