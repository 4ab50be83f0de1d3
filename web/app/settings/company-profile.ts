// Saving the company logo and address into the workspace profile: the chosen image is
// uploaded first, then the account update names it; an upload that the update did not
// take is deleted again.
import { updateAccount } from "../../host/records-api.ts";
import { deleteUpload, uploadImage } from "../../host/upload-api.ts";

export interface CompanyProfileForm {
  address: string;
  file: Blob | null;
  removeLogo: boolean;
}

type AccountChanges = Parameters<typeof updateAccount>[0];

// The stored logo is left alone when the body names neither logo field.
export function accountChanges(form: CompanyProfileForm, upload: { url: string; key: string } | null): AccountChanges {
  const logo = form.removeLogo
    ? { companyLogoUrl: null, companyLogoKey: null }
    : upload
      ? { companyLogoUrl: upload.url, companyLogoKey: upload.key }
      : {};
  return { companyAddress: form.address, ...logo, removeCompanyLogo: form.removeLogo };
}

// Answers the updated workspace record as the service sent it.
export async function saveCompanyProfile(form: CompanyProfileForm): Promise<object> {
  const upload = form.file ? (await uploadImage(form.file, "company-logo")).upload : null;
  try {
    const { registration } = await updateAccount(accountChanges(form, upload));
    // Storing an answer without a record would blank the stored profile.
    if (typeof registration !== "object" || registration === null) {
      throw new Error("The account update answered without a workspace record.");
    }
    return registration;
  } catch (failure) {
    if (upload) await deleteUpload(upload.key).catch(() => {});
    throw failure;
  }
}
